// The CRT status and its next change, both read off the table of runs.
#include "pc/crt.h"

#include <iterator>

namespace pc {
namespace {

constexpr int kRuns = int(std::size(kCrtRuns));

// The run that holds `line` (0..kLinesPerFrame-1).
int runOf(Ticks line) {
  int r = kRuns - 1;
  while (r > 0 && line < kCrtRuns[r].firstLine) --r;
  return r;
}

}  // namespace

UC Crt::status(Ticks t) const {
  Ticks line = ((t - origin) % kFrameTicks) / kLineTicks;
  return kCrtRuns[runOf(line)].status;
}

Ticks Crt::nextChange(Ticks t) const {
  Ticks pos = (t - origin) % kFrameTicks;
  int r = runOf(pos / kLineTicks);
  Ticks next = r + 1 < kRuns ? kCrtRuns[r + 1].firstLine : kLinesPerFrame;
  return t - pos + next * kLineTicks;
}

}  // namespace pc
