// Turning a frame (palette indices and the DAC's 6-bit components) into the
// colours a host shows.
#pragma once
#include <cstdint>

#include "common/types.h"

namespace host {

// The DAC drives its outputs with 6 bits per component; a host display has 8.
// 0 stays 0 and 63 becomes 255, with the steps between rounded.
constexpr UC dac6to8(UC v) { return UC((unsigned(v & 0x3F) * 255u + 31u) / 63u); }

// The 256 DAC entries as 0xFFRRGGBB.
void dacToArgb(const UC* dac, std::uint32_t (&argb)[256]);

// 64000 palette indices through the DAC to 0xAARRGGBB pixels, row after row.
void frameToArgb(const UC* video, const UC* dac, std::uint32_t* argb);

}  // namespace host
