// 8-bit indexed PNG of a frame: the pixel indices are the screen bytes and
// the palette is the DAC, 6 bits widened to 8.
#pragma once
#include <string>

#include "common/types.h"

namespace host {

// Writes the file at `path` (via a temporary name in the same directory, so a
// failed write leaves nothing behind). Returns an empty string on success,
// else what went wrong.
std::string writeIndexedPng(const std::string& path, const UC* pixels, int width, int height,
                            const UC* dac6);

}  // namespace host
