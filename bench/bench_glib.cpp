// GLIB: a full-screen fill and a 320 x 200 block put into video memory.
#include <benchmark/benchmark.h>

#include <vector>

#include <vgademo/glib.h>
#include "pc/front_end.h"

namespace {

// Each benchmark here boots the emulated PC on the virtual clock and enters mode 13h before its
// timed loop, so set-up stays out of the figure. One pass writes one screen's worth of pixels,
// which makes the byte rates comparable.
void BM_dFillScr(benchmark::State& state) {
  pc::boot(pc::Clock::Virtual);
  pc::int10(0x13);
  UC color = 0;
  for (auto _ : state) {
    _dFillScr(color++);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_dFillScr)->Unit(benchmark::kMicrosecond);

void BM_dPutImageWholeScreen(benchmark::State& state) {
  pc::boot(pc::Clock::Virtual);
  pc::int10(0x13);
  std::vector<UC> picture(kScreenBytes);
  // Cut to a byte, the product wraps: pixel 36 is 252, pixel 37 is 3.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = UC(i * 7);
  for (auto _ : state) {
    _dPutImage(0, 0, 320, 200, picture.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_dPutImageWholeScreen)->Unit(benchmark::kMicrosecond);

// The ripple's way: 200 rows of 320 bytes, each at its own shift.
void BM_dPutImageShiftedRows(benchmark::State& state) {
  pc::boot(pc::Clock::Virtual);
  pc::int10(0x13);
  std::vector<UC> picture(kScreenBytes);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = UC(i * 7);
  for (auto _ : state) {
    // The shift runs from -5 to 5 and repeats every 11 rows: row 0 starts at -5, row 10 at 5, row
    // 11 at -5 again.
    for (SI y = 0; y < 200; ++y) _dPutImage(SI(y % 11 - 5), y, 320, 1, picture.data() + 320 * y);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_dPutImageShiftedRows)->Unit(benchmark::kMicrosecond);

}  // namespace
