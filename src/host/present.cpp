/*
 * Expands the palette once into a table of 256 opaque colours, so that each of the 64000 pixels
 * costs one lookup.
 */
#include "host/present.h"

namespace host {

void frameToArgb(const UC* video, const UC* dac, std::uint32_t* argb) {
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i)
    lut[i] = 0xFF000000u | std::uint32_t(dac6to8(dac[3 * i])) << 16 |
             std::uint32_t(dac6to8(dac[3 * i + 1])) << 8 | dac6to8(dac[3 * i + 2]);
  for (int i = 0; i < 64000; ++i) argb[i] = lut[video[i]];
}

}  // namespace host
