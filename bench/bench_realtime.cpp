// The whole program in real time, without a window, with the capture tool's
// default keys pressed at the same frames: its wall-clock length against the
// PC time (compare with vgademo-capture's summary line for the same keys),
// the host CPU the demo itself costs, and how often the clock slept and read
// the host's clock per frame. About 38 seconds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "default_keys.h"
#include "pc/front_end.h"
#include "shell/null.h"

namespace {

double cpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// The standard host clock, counted.
struct CountedHostTime : pc::HostTime {
  std::uint64_t reads = 0, sleeps = 0;
  std::int64_t now() override {
    ++reads;
    return pc::standardHostTime().now();
  }
  std::int64_t sleepUntil(std::int64_t t) override {
    ++sleeps;
    return pc::standardHostTime().sleepUntil(t);
  }
};

struct Keys : bench_support::DefaultKeys {
  std::uint64_t frames = 0;
  void take(const pc::Frame& f, int /*keys*/) override {
    frames = f.number + 1;
  }
};

void BM_DefaultRunInRealTime(benchmark::State& state) {
  for (auto _ : state) {
    Keys keys;
    CountedHostTime host;
    double cpu0 = cpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    pc::boot(pc::Clock::RealTime, &keys, &host);
    shell::main();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["frames"] = double(keys.frames);
    state.counters["pc_seconds"] = pc::seconds();
    state.counters["wall_seconds"] = wall;
    state.counters["cpu_percent"] = 100 * (cpuSeconds() - cpu0) / wall;
    state.counters["sleeps_per_frame"] = double(host.sleeps) / double(keys.frames);
    state.counters["clock_reads_per_frame"] = double(host.reads) / double(keys.frames);
  }
}
BENCHMARK(BM_DefaultRunInRealTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
