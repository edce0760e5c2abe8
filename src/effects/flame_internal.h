// FLAME's generator state behind the toolkit's interface (vgademo/flame.h,
// which has the field _FlameBuff), for the shell's reset and the tests.
#pragma once
#include <vgademo/flame.h>

namespace flame {

// The seed generator's segment spread and base, and the last seed value.
extern SI dt[2];
extern SI delta;

// The first column of seed segment k of a field xs columns wide: segment k
// (1..xs/5) seeds columns segmentStart(xs, k - 1) to segmentStart(xs, k) - 1.
SI segmentStart(SI xs, SI k);

// Releases a field still held; the field pointer and the seeds back to
// their start values.
void reset();

}  // namespace flame
