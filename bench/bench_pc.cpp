// The emulated PC in virtual time: how fast a program that waits on the
// retrace moves through PC time.
#include <benchmark/benchmark.h>

#include "pc/front_end.h"

namespace {

// One frame of waiting, as _SetPalC and _WaitVert do it.
void BM_RetraceWaitPerFrame(benchmark::State& state) {
  pc::boot(pc::Clock::Virtual);
  pc::int10(0x13);
  for (auto _ : state) {
    pc::waitPort(0x3DA, 0x08, 0x08);
    pc::waitPort(0x3DA, 0x08, 0x00);
  }
  state.counters["pc_s_per_host_s"] =
      benchmark::Counter(pc::ticksToSeconds(pc::kFrameTicks) * double(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RetraceWaitPerFrame);

// The same wait written as a plain poll loop: one port read per microsecond.
void BM_RetracePollLoopPerFrame(benchmark::State& state) {
  pc::boot(pc::Clock::Virtual);
  pc::int10(0x13);
  for (auto _ : state) {
    while (!(pc::inp(0x3DA) & 0x08)) {
    }
    while (pc::inp(0x3DA) & 0x08) {
    }
  }
  state.counters["pc_s_per_host_s"] =
      benchmark::Counter(pc::ticksToSeconds(pc::kFrameTicks) * double(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RetracePollLoopPerFrame);

}  // namespace

namespace {

// Ten seconds of a real-time program that only waits on the retrace: the
// CPU column against the wall time is the host CPU it costs.
void BM_RealTimeRetraceWait10s(benchmark::State& state) {
  for (auto _ : state) {
    pc::boot(pc::Clock::RealTime);
    pc::int10(0x13);
    for (int frame = 0; frame < 701; ++frame) {
      pc::waitPort(0x3DA, 0x08, 0x08);
      pc::waitPort(0x3DA, 0x08, 0x00);
    }
  }
}
BENCHMARK(BM_RealTimeRetraceWait10s)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
