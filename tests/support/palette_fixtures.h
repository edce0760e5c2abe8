// What the palette tests share: palettes as arrays, the DAC as it stands, a
// fresh PC whose CRT timeline the DAC loads are timed against, and the
// filters' fixture, which keeps the entry range as the whole palette.
#pragma once
#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <vgademo/palette.h>
#include "pc/front_end.h"
#include "crt_timeline.h"

namespace palette_support {

using pc::Ticks;
using Pal = std::array<UC, kPaletteBytes>;
using Table = std::array<SI, 256>;
constexpr Ticks kUs = pc::kPortTicks;  // every port access is one bus cycle

inline char* chars(UC* p) { return reinterpret_cast<char*>(p); }

inline Pal randomPal(std::mt19937& rng, int top = 63) {
  Pal p;
  for (UC& b : p) b = UC(rng() % (top + 1));
  return p;
}

inline Pal dacNow() {
  Pal p;
  std::copy(pc::dac(), pc::dac() + kPaletteBytes, p.begin());
  return p;
}

// A fresh PC in mode 13h; the CRT starts at line 0 with the mode switch.
struct Crt : testing_support::CrtTimeline {
  explicit Crt(pc::Sink* sink = nullptr) : CrtTimeline{(pc::boot(pc::Clock::Virtual, sink), pc::int10(0x13), pc::now())} {}
};

// Moves the clock to `t` or at most one microsecond past it.
inline void goTo(Ticks t) {
  while (pc::now() + 1000 * kUs <= t) pc::delay(1);
  while (pc::now() < t) pc::inp(0x80);
}

// Start times around retrace 2: well before, at and just around its start,
// inside it, around its end, and after it.
inline std::vector<Ticks> phasesAround(const Crt& crt) {
  Ticks r = crt.retraceStart(2), e = crt.retraceEnd(2);
  return {r - 5000 * kUs, r - 2 * kUs, r - kUs, r, r + kUs, r + 30 * kUs,
          e - 2 * kUs,    e - kUs,     e,       e + kUs, e + 5000 * kUs};
}

inline void setEntry(Pal& p, int n, int r, int g, int b) {
  p[size_t(3 * n)] = UC(r);
  p[size_t(3 * n + 1)] = UC(g);
  p[size_t(3 * n + 2)] = UC(b);
}

inline Pal filtered(Pal p, SI op, SI step) {
  filter(chars(p.data()), op, step);
  return p;
}

// The range starts (and each test starts) as the whole palette.
class PaletteFilters : public ::testing::Test {
 protected:
  void SetUp() override { maskPalette(0, 255); }
  void TearDown() override { maskPalette(0, 255); }
};

}  // namespace palette_support
