#include "pc/crt.h"

namespace pc {

UC Crt::status(Ticks t) const {
  Ticks line = ((t - origin) % kFrameTicks) / kLineTicks;
  UC v = 0;
  if (line >= kBlankFirstLine) v |= 0x01;
  if (line >= kRetraceFirstLine && line <= kRetraceLastLine) v |= 0x08;
  return v;
}

Ticks Crt::nextChange(Ticks t) const {
  Ticks pos = (t - origin) % kFrameTicks;
  Ticks line = pos / kLineTicks;
  Ticks next = line < kBlankFirstLine ? kBlankFirstLine
             : line < kRetraceFirstLine ? kRetraceFirstLine
             : line <= kRetraceLastLine ? kRetraceLastLine + 1
             : kLinesPerFrame;
  return t - pos + next * kLineTicks;
}

}  // namespace pc
