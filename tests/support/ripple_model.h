// The ripple as the screen must show it, written apart from the code under
// test: step k draws row i at table entry 9(k + i) mod 360 with the exact
// integer shift entry * 2k / 100 (one stated exception), rows in order, bytes
// outside the screen dropped.
#pragma once
#include <vector>

#include <vgademo/types.h>
#include <vgademo/wave.h>
#include "effects/wave_internal.h"

namespace testing_support {

inline void rippleStep(std::vector<UC>& scr, const std::vector<UC>& pic, int k) {
  for (int i = 0; i < 200; ++i) {
    int entry = _SinTable[(9 * k + 9 * i) % 360], j = 2 * k;
    int s = entry * j / 100;
    if ((entry == 75 || entry == -75) && j == 84) s = entry > 0 ? 62 : -62;
    for (int c = 0; c < 320; ++c) {
      long off = 320L * i + s + c;
      if (off >= 0 && off < kScreenBytes) scr[off] = pic[320 * i + c];
    }
  }
}

}  // namespace testing_support
