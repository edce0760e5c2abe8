// FLAME: the flame field, a rectangle of heat values that burns upward.
#pragma once
#include "common/types.h"

extern UC* _FlameBuff;
extern SI dt[2];
extern SI delta;

void openFlame(UI size);
void closeFlame();
void makeFlame(SI xs, SI ys);

namespace flame {
// The first column of seed segment k of a field xs columns wide: segment k
// (1..xs/5) seeds columns segmentStart(xs, k - 1) to segmentStart(xs, k) - 1.
SI segmentStart(SI xs, SI k);
}  // namespace flame
