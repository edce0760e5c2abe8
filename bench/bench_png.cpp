// The PNG frames of the capture tool's default run (`vgademo-capture --png`,
// goal: the whole run at 50x real time or more on two cores), piece by
// piece on one thread, over the run's own frames. Run from assets/, as the
// capture tool is:  cd assets && ../build/release/bin/bench_png
//
// BM_CompressScreens: what the tool compresses, each screen that differs from
//   the frame before it (the others share that frame's compressed pixels).
// BM_Deflate/level/strategy/filter: the choices zlib and PNG offer, on the
//   same screens; "run_MB" is the size of the run's IDATs as the tool
//   writes them (every frame, the repeated ones included).
// BM_WriteFrame: one file from pixels already compressed, as for a frame
//   that repeats the one before it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "default_keys.h"
#include "host/capture/png_writer.h"
#include "pc/front_end.h"
#include "shell/null.h"

namespace {

struct Run {
  std::vector<std::vector<UC>> screens;  // the screens that differ from the frame before
  std::vector<std::size_t> shownBy;      // for every frame, the index of its screen
  std::vector<UC> lastDac;
};

// The default run, its keys pressed as the capture tool presses them.
struct Recorder : bench_support::DefaultKeys {
  Run run;
  void take(const pc::Frame& f, int /*keys*/) override {
    if (run.screens.empty() || std::memcmp(run.screens.back().data(), f.video, kScreenBytes) != 0)
      run.screens.emplace_back(f.video, f.video + kScreenBytes);
    run.shownBy.push_back(run.screens.size() - 1);
    run.lastDac.assign(f.dac, f.dac + kPaletteBytes);
  }
};

// The run, made once; nothing when the pictures are not in the current
// directory (the frames would not be the run's).
const Run* defaultRun() {
  static const std::optional<Run> run = []() -> std::optional<Run> {
    if (::access("dezu0.pcx", R_OK) != 0 || ::access("free.pcx", R_OK) != 0) return std::nullopt;
    Recorder r;
    pc::boot(pc::Clock::Virtual, &r);
    shell::main();
    pc::boot(pc::Clock::Virtual);
    return r.run;
  }();
  return run ? &*run : nullptr;
}

// The run, or the benchmark skipped with the reason.
const Run* runOrSkip(benchmark::State& state) {
  const Run* run = defaultRun();
  if (!run) state.SkipWithError("the pictures are not here: run bench_png from assets/");
  return run;
}

void BM_CompressScreens(benchmark::State& state) {
  const Run* found = runOrSkip(state);
  if (!found) return;
  const Run& run = *found;
  host::PngCompressor compressor;
  std::vector<std::size_t> sizes(run.screens.size());
  for (auto _ : state)
    for (std::size_t i = 0; i < run.screens.size(); ++i)
      sizes[i] = compressor.compress(run.screens[i].data(), kScreenW, kScreenH).idat.size();
  double runBytes = 0;
  for (std::size_t s : run.shownBy) runBytes += double(sizes[s]);
  state.counters["screens"] = double(run.screens.size());
  state.counters["frames"] = double(run.shownBy.size());
  state.counters["per_screen"] = benchmark::Counter(
      double(run.screens.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["run_MB"] = runBytes / 1e6;
}
BENCHMARK(BM_CompressScreens)->Unit(benchmark::kMillisecond);

// Row filters of PNG's method 0 that suit palette images: 0 none, 1 sub
// (the pixel to the left), 2 up (the pixel above).
void filterRows(const UC* pixels, int filter, std::vector<UC>& rows) {
  rows.resize(kScreenH * (kScreenW + 1));
  for (int y = 0; y < kScreenH; ++y) {
    const UC* row = pixels + y * kScreenW;
    UC* out = &rows[size_t(y) * (kScreenW + 1)];
    out[0] = UC(filter);
    for (int x = 0; x < kScreenW; ++x) {
      UC before = filter == 1 ? (x ? row[x - 1] : 0) : filter == 2 ? (y ? row[x - kScreenW] : 0) : 0;
      out[1 + x] = UC(row[x] - before);
    }
  }
}

void BM_Deflate(benchmark::State& state) {
  const Run* found = runOrSkip(state);
  if (!found) return;
  const Run& run = *found;
  const int level = int(state.range(0)), strategy = int(state.range(1)), filter = int(state.range(2));
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy) != Z_OK) {
    state.SkipWithError("deflateInit2");
    return;
  }
  std::vector<UC> rows, out(deflateBound(&z, kScreenH * (kScreenW + 1)));
  std::vector<std::size_t> sizes(run.screens.size());
  for (auto _ : state)
    for (std::size_t i = 0; i < run.screens.size(); ++i) {
      filterRows(run.screens[i].data(), filter, rows);
      deflateReset(&z);
      z.next_in = rows.data();
      z.avail_in = uInt(rows.size());
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, Z_FINISH);
      sizes[i] = z.total_out;
    }
  deflateEnd(&z);
  double runBytes = 0;
  for (std::size_t s : run.shownBy) runBytes += double(sizes[s]);
  state.counters["per_screen"] = benchmark::Counter(
      double(run.screens.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["run_MB"] = runBytes / 1e6;
}
BENCHMARK(BM_Deflate)
    ->ArgNames({"level", "strategy", "filter"})
    ->Args({1, Z_DEFAULT_STRATEGY, 0})
    ->Args({1, Z_DEFAULT_STRATEGY, 1})
    ->Args({1, Z_DEFAULT_STRATEGY, 2})
    ->Args({1, Z_RLE, 0})
    ->Args({1, Z_RLE, 1})
    ->Args({1, Z_RLE, 2})
    ->Args({1, Z_HUFFMAN_ONLY, 0})
    ->Args({2, Z_DEFAULT_STRATEGY, 0})
    ->Args({3, Z_DEFAULT_STRATEGY, 0})
    ->Args({6, Z_DEFAULT_STRATEGY, 0})
    ->Args({6, Z_FILTERED, 1})
    ->Unit(benchmark::kMillisecond);

void BM_WriteFrame(benchmark::State& state) {
  const Run* found = runOrSkip(state);
  if (!found) return;
  const Run& run = *found;
  // A plasma screen, the size most frames of the run have; a new name each
  // time, as in a run.
  host::PngCompressor compressor;
  host::PngPixels pixels = compressor.compress(run.screens[1].data(), kScreenW, kScreenH);
  char tmpl[] = "/tmp/vgademo-bench-png-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("mkdtemp");
    return;
  }
  std::uint64_t n = 0;
  for (auto _ : state) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(n++));
    std::string err = host::writeIndexedPng(tmpl + std::string(name), pixels, run.lastDac.data());
    if (!err.empty()) {
      state.SkipWithError(err.c_str());
      break;
    }
  }
  std::error_code ec;
  state.counters["file_bytes"] = double(std::filesystem::file_size(tmpl + std::string("/frame-000000.png"), ec));
  std::filesystem::remove_all(tmpl, ec);
}
// The frames of one default run.
BENCHMARK(BM_WriteFrame)->Iterations(2633)->Unit(benchmark::kMicrosecond);

}  // namespace
