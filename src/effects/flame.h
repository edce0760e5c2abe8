// FLAME's generator state behind the toolkit's interface (vgademo/flame.h).
#pragma once
#include <vgademo/flame.h>

// The seed generator's segment spread and base, and the last seed value.
extern SI dt[2];
extern SI delta;

namespace flame {
// The first column of seed segment k of a field xs columns wide: segment k
// (1..xs/5) seeds columns segmentStart(xs, k - 1) to segmentStart(xs, k) - 1.
SI segmentStart(SI xs, SI k);
}  // namespace flame
