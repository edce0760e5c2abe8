/*
 * Turns indexed frames into 32-bit pixels through a 256-colour table built afresh for each frame.
 * ShownFrame keeps a copy of the last frame and palette, against which update() finds the rows
 * that look different.
 */
#include "host/present/present.h"

#include <bit>
#include <cstring>

namespace host {

void dacToArgb(const UC* dac, std::uint32_t (&argb)[256]) {
  for (int i = 0; i < 256; ++i)
    argb[i] = 0xFF000000u | std::uint32_t(dac6to8(dac[3 * i])) << 16 |
              std::uint32_t(dac6to8(dac[3 * i + 1])) << 8 | dac6to8(dac[3 * i + 2]);
}

void frameToArgb(const UC* video, const UC* dac, std::uint32_t* argb) {
  std::uint32_t lut[256];
  dacToArgb(dac, lut);
  if constexpr (std::endian::native == std::endian::little) {
    // Eight indices per load: the byte loads, not the table, bound the
    // simple loop (half the time per frame).
    for (int i = 0; i < kScreenBytes; i += 8) {
      std::uint64_t q;
      std::memcpy(&q, video + i, 8);
      // On a little-endian machine the first byte in memory is the lowest of q, so pixel i + 0
      // takes bits 0 to 7 and pixel i + 7 the top byte.
      argb[i + 0] = lut[q & 0xFF];
      argb[i + 1] = lut[(q >> 8) & 0xFF];
      argb[i + 2] = lut[(q >> 16) & 0xFF];
      argb[i + 3] = lut[(q >> 24) & 0xFF];
      argb[i + 4] = lut[(q >> 32) & 0xFF];
      argb[i + 5] = lut[(q >> 40) & 0xFF];
      argb[i + 6] = lut[(q >> 48) & 0xFF];
      argb[i + 7] = lut[q >> 56];
    }
  } else {
    for (int i = 0; i < kScreenBytes; ++i) argb[i] = lut[video[i]];
  }
}

std::bitset<200> ShownFrame::update(const UC* video, const UC* dac) {
  std::bitset<200> differ;
  if (!shown_) {
    differ.set();
    std::memcpy(video_.data(), video, kScreenBytes);
    std::memcpy(dac_.data(), dac, kPaletteBytes);
    shown_ = true;
    return differ;
  }
  UC entryChanged[256] = {};
  bool paletteChanged = false;
  for (int i = 0; i < 256; ++i) {
    entryChanged[i] = std::memcmp(dac + 3 * i, dac_.data() + 3 * i, 3) != 0;
    paletteChanged = paletteChanged || entryChanged[i];
  }
  for (int y = 0; y < kScreenH; ++y) {
    const UC* row = video + kScreenW * y;
    UC* shownRow = video_.data() + kScreenW * y;
    bool d = std::memcmp(row, shownRow, kScreenW) != 0;
    // Reached with d false only when the indices are equal, so looking up the new row alone tells
    // whether a changed colour shows in it.
    for (int x = 0; paletteChanged && !d && x < kScreenW; ++x) d = entryChanged[row[x]] != 0;
    if (d) {
      differ.set(std::size_t(y));
      std::memcpy(shownRow, row, kScreenW);
    }
  }
  // Copied even when no row differs, so the next call compares with this frame's palette.
  std::memcpy(dac_.data(), dac, kPaletteBytes);
  return differ;
}

}  // namespace host
