// Where the retraces fall, worked out from the CRT's constants, and what a
// program that polls port 3DAh once per microsecond sees: the timeline the
// retrace waits of the drawing and palette routines are checked against.
#pragma once
#include "pc/front_end.h"

namespace testing_support {

struct CrtTimeline {
  pc::Ticks origin;  // line 0 of frame 0: the mode switch

  bool inRetrace(pc::Ticks t) const {
    pc::Ticks line = ((t - origin) % pc::kFrameTicks) / pc::kLineTicks;
    return line >= pc::kRetraceFirstLine && line <= pc::kRetraceLastLine;
  }
  pc::Ticks retraceStart(long n) const {
    return origin + n * pc::kFrameTicks + pc::kRetraceFirstLine * pc::kLineTicks;
  }
  pc::Ticks retraceEnd(long n) const {
    return origin + n * pc::kFrameTicks + (pc::kRetraceLastLine + 1) * pc::kLineTicks;
  }
  // Retrace starts in (a, b]: the frames handed over while the clock moves
  // from a to b.
  long startsIn(pc::Ticks a, pc::Ticks b) const {
    long n = 0;
    for (long i = 0; retraceStart(i) <= b; ++i) n += retraceStart(i) > a;
    return n;
  }
  // Reads 3DAh once per microsecond from t until bit 3 is `want`; the time
  // the read that sees it is over.
  pc::Ticks pollUntil(pc::Ticks t, bool want) const {
    while (inRetrace(t) != want) t += pc::kPortTicks;
    return t + pc::kPortTicks;
  }
};

}  // namespace testing_support
