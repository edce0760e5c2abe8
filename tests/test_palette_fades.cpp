// PALETTE on the virtual PC: the 16-bit mix, the half and zero palettes and
// the fades through the frame timeline.
#include <vgademo/palette.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "pc/front_end.h"
#include "support/palette_fixtures.h"
#include "support/recorder.h"

namespace {

using namespace palette_support;

// --- The mix ------------------------------------------------------------------

// The mix as the 16-bit machine computed it, written out step by step.
UC mixByte(int a, int b, int rate) {
  long s = long(a) * rate + long(b) * (100 - rate);  // exact
  s = ((s % 65536) + 65536) % 65536;                   // kept to 16 bits ...
  if (s >= 32768) s -= 65536;                          // ... as a signed value
  long q = s / 100;                                    // truncated toward zero
  return UC(q & 0xFF);                                 // the low byte stored
}

Pal copyOf(const UC* p) {
  Pal c;
  std::copy(p, p + kPaletteBytes, c.begin());
  return c;
}

// Read during dynamic initialisation, before any test writes them. (A copy
// rather than std::to_array, whose 768-element expansion alone took most of
// this file's compile time under the sanitizers.)
const Pal kTmpPltAtStart = copyOf(_TmpPlt), kPaletteAtStart = copyOf(_Palette);

TEST(Palette, ScratchPalettesStartBlack) {
  EXPECT_EQ(kTmpPltAtStart, Pal{});
  EXPECT_EQ(kPaletteAtStart, Pal{});
}

TEST(Palette, MixOfEveryBytePairFollowsThe16BitFormula) {
  // The reference itself, on the figures worked out by hand.
  EXPECT_EQ(mixByte(63, 0, 50), 31);
  EXPECT_EQ(mixByte(0, 63, 50), 31);
  EXPECT_EQ(mixByte(63, 0, 1), 0);
  EXPECT_EQ(mixByte(63, 0, 99), 62);
  EXPECT_EQ(mixByte(63, 0, 150), 94);    // 9450 / 100
  EXPECT_EQ(mixByte(0, 63, 150), 225);   // -3150 / 100 = -31, low byte E1h
  EXPECT_EQ(mixByte(255, 0, 400), 222);  // 102000 wraps to -29072; / 100 = -290, low byte DEh

  for (int rate : {0, 1, 50, 99, 100, -50, 150, 400, -32768, 32767}) {
    SCOPED_TRACE(rate);
    for (int a = 0; a < 256; ++a) {
      Pal p1, p2, out;
      p1.fill(UC(a));
      for (int k = 0; k < kPaletteBytes; ++k) p2[size_t(k)] = UC(k % 256);  // every b, three times
      makeHalfPalette(p1.data(), p2.data(), out.data(), SI(rate));
      for (int k = 0; k < kPaletteBytes; ++k) ASSERT_EQ(out[size_t(k)], mixByte(a, k % 256, rate)) << "a " << a << ", b " << k % 256;
    }
  }
  std::mt19937 rng(7);
  Pal p1 = randomPal(rng), p2 = randomPal(rng), out;
  makeHalfPalette(p1.data(), p2.data(), out.data(), 0);
  EXPECT_EQ(out, p2);
  makeHalfPalette(p1.data(), p2.data(), out.data(), 100);
  EXPECT_EQ(out, p1);
}

TEST(Palette, MixOutputMayBeEitherInput) {
  std::mt19937 rng(8);
  for (int rate : {0, 37, 100, -50, 400}) {
    SCOPED_TRACE(rate);
    Pal p1 = randomPal(rng, 255), p2 = randomPal(rng, 255), separate;
    makeHalfPalette(p1.data(), p2.data(), separate.data(), SI(rate));
    Pal a = p1, b = p2;
    makeHalfPalette(a.data(), b.data(), a.data(), SI(rate));
    EXPECT_EQ(a, separate);
    EXPECT_EQ(b, p2);
    a = p1;
    makeHalfPalette(a.data(), b.data(), b.data(), SI(rate));
    EXPECT_EQ(b, separate);
    EXPECT_EQ(a, p1);
  }
}

// SetHalfPalette and SetZeroPlt load through _SetPalC and change no palette
// in memory.
TEST(Palette, SetHalfPaletteAndSetZeroPltLoadAtTheTopOfTheFrame) {
  std::mt19937 rng(9);
  Pal p1 = randomPal(rng), p2 = randomPal(rng);
  const Pal p1Before = p1, p2Before = p2;
  std::fill(_Palette, _Palette + kPaletteBytes, UC(33));
  Crt crt;
  goTo(crt.retraceStart(1) - 100 * kUs);
  Ticks t0 = pc::now();
  SetHalfPalette(p1.data(), p2.data(), 30);
  EXPECT_EQ(pc::now(), crt.pollUntil(crt.pollUntil(t0 + kUs, true), false) + kPaletteBytes * kUs);
  Pal want;
  for (int k = 0; k < kPaletteBytes; ++k) want[size_t(k)] = mixByte(p1[size_t(k)], p2[size_t(k)], 30);
  EXPECT_EQ(dacNow(), want);
  EXPECT_EQ(p1, p1Before);
  EXPECT_EQ(p2, p2Before);

  t0 = pc::now();
  SetZeroPlt();
  EXPECT_EQ(pc::now(), crt.pollUntil(crt.pollUntil(t0 + kUs, true), false) + kPaletteBytes * kUs);
  EXPECT_EQ(dacNow(), Pal{});
  EXPECT_TRUE(std::all_of(_Palette, _Palette + kPaletteBytes, [](UC b) { return b == 33; }));
  EXPECT_TRUE(std::all_of(_TmpPlt, _TmpPlt + kPaletteBytes, [](UC b) { return b == 0; }));
}

// --- Fade ---------------------------------------------------------------------

TEST(Palette, FadeShowsEndPlusOneMixesOnePerFrameFromPal2TowardsPal1) {
  std::mt19937 rng(10);
  Pal p1 = randomPal(rng), p2 = randomPal(rng);
  for (SI end : {SI(100), SI(0), SI(40)}) {
    SCOPED_TRACE(end);
    testing_support::Recorder rec;
    Crt crt(&rec);
    Fade(chars(p1.data()), chars(p2.data()), end, 0);
    pc::waitPort(0x3DA, 0x08, 0x08);  // hand over the frame of the last load
    // Load i goes in after retrace i ends and is seen in frame i + 1.
    ASSERT_EQ(rec.frames.size(), size_t(end + 2));
    EXPECT_EQ(rec.frames[0].dacWrites, 0u);
    for (int i = 0; i <= end; ++i) {
      const auto& f = rec.frames[size_t(i + 1)];
      Pal want;
      for (int k = 0; k < kPaletteBytes; ++k) want[size_t(k)] = mixByte(p1[size_t(k)], p2[size_t(k)], i);
      ASSERT_EQ(f.dacWrites, 768u) << "load " << i;
      ASSERT_EQ(f.dac, want) << "load " << i;
    }
    EXPECT_EQ(rec.frames[1].dac, p2);
    if (end == 100) {
      EXPECT_EQ(rec.frames.back().dac, p1);
    }
  }
}

TEST(Palette, FadeWithANegativeEndLoadsNothing) {
  std::mt19937 rng(11);
  Pal p1 = randomPal(rng), p2 = randomPal(rng);
  Crt crt;
  Pal dac = dacNow();
  Ticks t = pc::now();
  for (SI end : {SI(-1), SI(-32768)}) Fade(chars(p1.data()), chars(p2.data()), end, 1000);
  EXPECT_EQ(pc::now(), t);
  EXPECT_EQ(dacNow(), dac);
}

// The largest `end` a 16-bit caller can pass: 32768 loads, then the fade
// returns. A step counter as wide as `end` would wrap and never get there,
// so the sink stops the run a little past the last load.
TEST(Palette, FadeToTheLargestEndReturnsAfterEveryLoad) {
  struct StopAfter : pc::Sink {
    std::uint64_t frames = 0;
    void frame(const pc::Frame&) override {
      if (++frames > 32768 + 4) throw frames;
    }
  } sink;
  Pal p1{}, p2{};
  p1.fill(63);
  Crt crt(&sink);
  bool returned = false;
  try {
    Fade(chars(p1.data()), chars(p2.data()), SI(32767), 0);
    returned = true;
  } catch (std::uint64_t) {
  }
  EXPECT_TRUE(returned) << "still loading after " << sink.frames << " frames";
  EXPECT_EQ(sink.frames, 32768u) << "the first load's frame and one more per load";
}

}  // namespace
