// Turning a frame (palette indices and the DAC's 6-bit components) into the
// colours a host shows.
#pragma once
#include <bitset>
#include <cstdint>
#include <vector>

#include <vgademo/types.h>

namespace host {

// The DAC drives its outputs with 6 bits per component; a host display has 8.
// 0 stays 0 and 63 becomes 255, with the steps between rounded.
constexpr UC dac6to8(UC v) { return UC((unsigned(v & 0x3F) * 255u + 31u) / 63u); }

// The 256 DAC entries as 0xFFRRGGBB.
void dacToArgb(const UC* dac, std::uint32_t (&argb)[256]);

// 64000 palette indices through the DAC to 0xAARRGGBB pixels, row after row.
void frameToArgb(const UC* video, const UC* dac, std::uint32_t* argb);

// The frame a host has on screen, and which of its rows a new frame changes.
class ShownFrame {
 public:
  // Takes the frame in and returns the VGA rows that look different now:
  // the rows whose pixels differ, and, under a changed palette, the rows
  // that show a changed entry (a fade or rotation changes every entry; a
  // picture's palette load often leaves the colours of other parts alone).
  // The first frame after forget() changes every row.
  std::bitset<200> update(const UC* video, const UC* dac);
  void forget() { shown_ = false; }
  bool shown() const { return shown_; }
  const UC* video() const { return video_.data(); }
  const UC* dac() const { return dac_.data(); }

 private:
  bool shown_ = false;
  std::vector<UC> video_ = std::vector<UC>(kScreenBytes);
  std::vector<UC> dac_ = std::vector<UC>(kPaletteBytes);
};

}  // namespace host
