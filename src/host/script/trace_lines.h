// The text of a frame trace: what the capture tool and the web page both
// produce, so that their traces can be compared row for row.
#pragma once
#include <cstddef>
#include <cstdint>

#include <vgademo/types.h>
#include "host/script/crc32.h"
#include "pc/front_end.h"

namespace host {

// The header line, newline included.
inline constexpr char kTraceHeader[] = "frame\ttime_us\tscreen_crc32\tdac_crc32\tdac_writes\tkeys\n";

// One line per frame: `frame time_us screen_crc32 dac_crc32 dac_writes keys`,
// tab-separated. A run has thousands of frames and most repeat the screen or
// the DAC of the frame before, so the checksums are taken only of what
// changed.
class TraceLines {
 public:
  static constexpr std::size_t kLongestLine = 6 * 21;  // six 64-bit fields and their separators

  // Writes frame f's line at p, which has room for kLongestLine bytes;
  // returns the end of what was written.
  char* write(char* p, const pc::Frame& f, int keys);

 private:
  ScreenCrc screenCrc_;
  bool haveDac_ = false;
  std::uint32_t dacCrc_ = 0;
  UC lastDac_[kPaletteBytes];
};

}  // namespace host
