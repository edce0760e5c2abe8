// PALETTE: the nearest-colour search between two unrelated palettes (goal:
// at most 100 us) and one mix of two palettes (goal: at most 2 us).
#include <benchmark/benchmark.h>

#include <random>

#include <vgademo/palette.h>

namespace {

void randomPal(UC* p, unsigned seed) {
  std::mt19937 rng(seed);
  for (int k = 0; k < kPaletteBytes; ++k) p[k] = UC(rng() % 64);
}

void BM_FindNearestColorUnrelated(benchmark::State& state) {
  UC src[kPaletteBytes], dst[kPaletteBytes];
  randomPal(src, 1);
  randomPal(dst, 2);
  SI table[256];
  for (auto _ : state) {
    findNearestColor(reinterpret_cast<char*>(src), reinterpret_cast<char*>(dst), table);
    benchmark::DoNotOptimize(table);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FindNearestColorUnrelated)->Unit(benchmark::kMicrosecond);

// A palette against itself: each search ends at its exact match.
void BM_FindNearestColorItself(benchmark::State& state) {
  UC src[kPaletteBytes];
  randomPal(src, 3);
  SI table[256];
  for (auto _ : state) {
    findNearestColor(reinterpret_cast<char*>(src), reinterpret_cast<char*>(src), table);
    benchmark::DoNotOptimize(table);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FindNearestColorItself)->Unit(benchmark::kMicrosecond);

void BM_MakeHalfPalette(benchmark::State& state) {
  UC a[kPaletteBytes], b[kPaletteBytes], out[kPaletteBytes];
  randomPal(a, 4);
  randomPal(b, 5);
  SI rate = 0;
  for (auto _ : state) {
    makeHalfPalette(a, b, out, rate);
    rate = SI(rate == 100 ? 0 : rate + 1);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MakeHalfPalette)->Unit(benchmark::kNanosecond);

}  // namespace
