// PALETTE on the virtual PC: the DAC loads and their retrace phases, timed
// to the tick against the CRT, the read-back, the 16-bit mix, the fades
// through the frame timeline, and the rotation of a run of entries.
#include "palette/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "pc/pc.h"
#include "support/recorder.h"

namespace {

using pc::Ticks;
using Pal = std::array<UC, 768>;
constexpr Ticks kUs = pc::kPortTicks;  // every port access is one bus cycle

char* chars(UC* p) { return reinterpret_cast<char*>(p); }

Pal randomPal(std::mt19937& rng, int top = 63) {
  Pal p;
  for (UC& b : p) b = UC(rng() % (top + 1));
  return p;
}

Pal dacNow() {
  Pal p;
  std::copy(pc::dac(), pc::dac() + 768, p.begin());
  return p;
}

// --- The CRT, from its constants ----------------------------------------------

// A fresh PC in mode 13h; the CRT starts at line 0 with the mode switch.
struct Crt {
  Ticks origin;
  explicit Crt(pc::Sink* sink = nullptr) {
    pc::boot(pc::Clock::Virtual, sink);
    pc::int10(0x13);
    origin = pc::now();
  }
  bool inRetrace(Ticks t) const {
    Ticks line = ((t - origin) % pc::kFrameTicks) / pc::kLineTicks;
    return line >= pc::kRetraceFirstLine && line <= pc::kRetraceLastLine;
  }
  Ticks retraceStart(long n) const { return origin + n * pc::kFrameTicks + pc::kRetraceFirstLine * pc::kLineTicks; }
  Ticks retraceEnd(long n) const { return retraceStart(n) + 2 * pc::kLineTicks; }
  // Retrace starts in (a, b]: the frames handed over while the clock moves
  // from a to b.
  long startsIn(Ticks a, Ticks b) const {
    long n = 0;
    for (long i = 0; retraceStart(i) <= b; ++i) n += retraceStart(i) > a;
    return n;
  }
  // Reads 3DAh once per microsecond from t until bit 3 is `want`; the time
  // the read that sees it is over.
  Ticks pollUntil(Ticks t, bool want) const {
    while (inRetrace(t) != want) t += kUs;
    return t + kUs;
  }
};

// Moves the clock to `t` or at most one microsecond past it.
void goTo(Ticks t) {
  while (pc::now() + 1000 * kUs <= t) pc::delay(1);
  while (pc::now() < t) pc::inp(0x80);
}

// Start times around retrace 2: well before, at and just around its start,
// inside it, around its end, and after it.
std::vector<Ticks> phasesAround(const Crt& crt) {
  Ticks r = crt.retraceStart(2), e = crt.retraceEnd(2);
  return {r - 5000 * kUs, r - 2 * kUs, r - kUs, r, r + kUs, r + 30 * kUs,
          e - 2 * kUs,    e - kUs,     e,       e + kUs, e + 5000 * kUs};
}

// --- DAC access ---------------------------------------------------------------

TEST(Palette, SetPalSetsTheIndexThenSends768BytesBackToBack) {
  std::mt19937 rng(1);
  Crt crt;
  Pal pal = randomPal(rng);
  pc::outp(0x3C8, 77);  // an index and half an entry left behind
  pc::outp(0x3C9, 5);
  Ticks t = pc::now();
  _SetPal(chars(pal.data()));
  EXPECT_EQ(pc::now(), t + 769 * kUs);
  EXPECT_EQ(dacNow(), pal);
}

TEST(Palette, SetPalPLoadsOnlyItsRunAndWholeRunMatchesSetPal) {
  struct Case {
    SI b, e;
  };
  const Case cases[] = {{0, 255}, {7, 7}, {0, 0}, {255, 255}, {16, 31}, {250, 255}};
  std::mt19937 rng(2);
  Pal base = randomPal(rng), pal = randomPal(rng);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "_SetPalP(pal, " << c.b << ", " << c.e << ")");
    Crt crt;
    _SetPal(chars(base.data()));
    Pal want = base;
    std::copy(pal.begin() + 3 * c.b, pal.begin() + 3 * c.e + 3, want.begin() + 3 * c.b);
    Ticks t = pc::now();
    _SetPalP(chars(pal.data()), c.b, c.e);
    EXPECT_EQ(dacNow(), want);
    EXPECT_EQ(pc::now(), t + (1 + 3 * (c.e - c.b + 1)) * kUs);
  }
}

// Out of the contract: the run is cut to the entries that exist. The palette
// is exactly 768 bytes on the heap, so ASan sees any read beyond it.
TEST(Palette, PartialLoadsOutsideEntries0To255ReadNothingBeyondThePalette) {
  struct Case {
    SI b, e;
    int first, last;  // entries sent; last < first: none
  };
  const Case cases[] = {{-5, 300, 0, 255}, {-32768, 3, 0, 3}, {250, 32767, 250, 255},
                        {300, 400, 1, 0},  {10, 5, 1, 0},     {-10, -1, 1, 0}};
  std::mt19937 rng(3);
  std::unique_ptr<char[]> pal(new char[768]);
  for (int i = 0; i < 768; ++i) pal[size_t(i)] = char(rng() % 64);
  Pal base = randomPal(rng);
  for (bool synced : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (synced ? "_SetPalCP(" : "_SetPalP(") << c.b << ", " << c.e << ")");
      Crt crt;
      _SetPal(chars(base.data()));
      Pal want = base;
      for (int k = 3 * c.first; k < 3 * c.last + 3; ++k) want[size_t(k)] = UC(pal[size_t(k)]);
      (synced ? _SetPalCP : _SetPalP)(pal.get(), c.b, c.e);
      EXPECT_EQ(dacNow(), want) << "each entry sent lands in its own register";
    }
  }
}

TEST(Palette, SetPalCSetsTheIndexFirstThenSendsWhenARetraceHasBegunAndEnded) {
  std::mt19937 rng(4);
  Pal oldPal = randomPal(rng), pal = randomPal(rng);
  for (size_t p = 0; p < 11; ++p) {
    testing_support::Recorder rec;
    Crt crt(&rec);
    _SetPal(chars(oldPal.data()));
    goTo(phasesAround(crt)[p]);
    Ticks t0 = pc::now();
    SCOPED_TRACE(testing::Message() << "called " << double(t0 - crt.retraceStart(2)) / kUs << " us after retrace 2 began");
    size_t framesBefore = rec.frames.size();
    _SetPalC(chars(pal.data()));
    // 3C8h is written before the first poll; a write after the waits would
    // end one microsecond later.
    Ticks sendFrom = crt.pollUntil(crt.pollUntil(t0 + kUs, true), false);
    EXPECT_EQ(pc::now(), sendFrom + 768 * kUs);
    EXPECT_FALSE(crt.inRetrace(sendFrom)) << "sends at the top of the frame";
    EXPECT_EQ(dacNow(), pal);
    EXPECT_EQ(rec.frames.size() - framesBefore, size_t(crt.startsIn(t0, pc::now())));
    if (crt.inRetrace(t0 + kUs)) {  // the first poll falls in the retrace
      EXPECT_EQ(rec.frames.size() - framesBefore, size_t(crt.startsIn(t0, t0 + kUs))) << "no further retrace waited for";
    }
    // The frame handed at the next retrace shows the load and only it.
    pc::waitPort(0x3DA, 0x08, 0x08);
    ASSERT_GT(rec.frames.size(), framesBefore);
    EXPECT_EQ(rec.frames.back().dac, pal);
    EXPECT_EQ(rec.frames.back().dacWrites, 768u);
    if (rec.frames.size() - framesBefore == 2) {
      EXPECT_EQ(rec.frames[framesBefore].dac, oldPal);
    }
  }
}

TEST(Palette, SetPalCPSendsWhenARetraceBeginsLettingACurrentOnePass) {
  std::mt19937 rng(5);
  Pal oldPal = randomPal(rng), pal = randomPal(rng);
  struct Run {
    SI b, e;
  };
  for (Run run : {Run{0, 255}, Run{16, 31}}) {
    for (size_t p = 0; p < 11; ++p) {
      testing_support::Recorder rec;
      Crt crt(&rec);
      _SetPal(chars(oldPal.data()));
      goTo(phasesAround(crt)[p]);
      Ticks t0 = pc::now();
      SCOPED_TRACE(testing::Message() << "run " << run.b << ".." << run.e << ", called "
                                      << double(t0 - crt.retraceStart(2)) / kUs << " us after retrace 2 began");
      size_t framesBefore = rec.frames.size();
      _SetPalCP(chars(pal.data()), run.b, run.e);
      Ticks sendFrom = crt.pollUntil(crt.pollUntil(t0 + kUs, false), true);
      long bytes = 3 * (run.e - run.b + 1);
      EXPECT_EQ(pc::now(), sendFrom + bytes * kUs);
      EXPECT_TRUE(crt.inRetrace(sendFrom - kUs)) << "the read just before the transfer saw a retrace";
      Pal want = oldPal;
      std::copy(pal.begin() + 3 * run.b, pal.begin() + 3 * run.e + 3, want.begin() + 3 * run.b);
      EXPECT_EQ(dacNow(), want);
      // The retrace that starts the transfer hands its frame first.
      ASSERT_EQ(rec.frames.size() - framesBefore, size_t(crt.startsIn(t0, pc::now())));
      ASSERT_GT(rec.frames.size(), framesBefore);
      EXPECT_EQ(rec.frames.back().dac, oldPal);
      if (crt.inRetrace(t0 + kUs)) {
        EXPECT_GT(rec.frames.back().time, t0) << "the current retrace was let pass";
      }
      if (run.e - run.b < 16) {
        EXPECT_TRUE(crt.inRetrace(pc::now())) << "a short run lands within the retrace";
      }
    }
  }
}

TEST(Palette, GetPalReadsBackWhatSetPalLoaded) {
  std::mt19937 rng(6);
  Crt crt;
  Pal pal = randomPal(rng), back{};
  _SetPal(chars(pal.data()));
  pc::outp(0x3C7, 9);  // a read index and one component left behind
  pc::inp(0x3C9);
  Ticks t = pc::now();
  _GetPal(chars(back.data()));
  EXPECT_EQ(back, pal);
  EXPECT_EQ(pc::now(), t + 769 * kUs);
}

// --- The mix ------------------------------------------------------------------

// The mix as the 16-bit machine computed it, written out step by step.
UC mixByte(int a, int b, int rate) {
  long s = long(a) * rate + long(b) * (100 - rate);  // exact
  s = ((s % 65536) + 65536) % 65536;                   // kept to 16 bits ...
  if (s >= 32768) s -= 65536;                          // ... as a signed value
  long q = s / 100;                                    // truncated toward zero
  return UC(q & 0xFF);                                 // the low byte stored
}

TEST(Palette, ScratchPalettesStartBlack) {
  EXPECT_TRUE(std::all_of(_TmpPlt, _TmpPlt + 768, [](UC b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(_Palette, _Palette + 768, [](UC b) { return b == 0; }));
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
      for (int k = 0; k < 768; ++k) p2[size_t(k)] = UC(k % 256);  // every b, three times
      makeHalfPalette(p1.data(), p2.data(), out.data(), SI(rate));
      for (int k = 0; k < 768; ++k) ASSERT_EQ(out[size_t(k)], mixByte(a, k % 256, rate)) << "a " << a << ", b " << k % 256;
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
  std::fill(_Palette, _Palette + 768, UC(33));
  Crt crt;
  goTo(crt.retraceStart(1) - 100 * kUs);
  Ticks t0 = pc::now();
  SetHalfPalette(p1.data(), p2.data(), 30);
  EXPECT_EQ(pc::now(), crt.pollUntil(crt.pollUntil(t0 + kUs, true), false) + 768 * kUs);
  Pal want;
  for (int k = 0; k < 768; ++k) want[size_t(k)] = mixByte(p1[size_t(k)], p2[size_t(k)], 30);
  EXPECT_EQ(dacNow(), want);
  EXPECT_EQ(p1, p1Before);
  EXPECT_EQ(p2, p2Before);

  t0 = pc::now();
  SetZeroPlt();
  EXPECT_EQ(pc::now(), crt.pollUntil(crt.pollUntil(t0 + kUs, true), false) + 768 * kUs);
  EXPECT_EQ(dacNow(), Pal{});
  EXPECT_TRUE(std::all_of(_Palette, _Palette + 768, [](UC b) { return b == 33; }));
  EXPECT_TRUE(std::all_of(_TmpPlt, _TmpPlt + 768, [](UC b) { return b == 0; }));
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
      for (int k = 0; k < 768; ++k) want[size_t(k)] = mixByte(p1[size_t(k)], p2[size_t(k)], i);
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

// --- rotatePalette --------------------------------------------------------------

Pal numbered() {
  Pal p;
  for (int k = 0; k < 768; ++k) p[size_t(k)] = UC(k / 3 * 7 + k % 3);
  return p;
}
// Entry n of `p` holds the colour that entry `from` holds in numbered().
bool holdsColourOf(const Pal& p, int n, int from) {
  Pal ref = numbered();
  return std::equal(p.begin() + 3 * n, p.begin() + 3 * n + 3, ref.begin() + 3 * from);
}

TEST(Palette, RotateMovesTheRunOnePlaceAndWrapsTheEndEntry) {
  struct Case {
    SI numColors, startColor, direc;
  };
  const Case cases[] = {{3, 10, 0}, {3, 10, 1}, {3, 10, -7}, {1, 40, 0}, {1, 40, 1},
                        {256, 0, 0}, {256, 0, 1}, {3, 253, 0}, {2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotatePalette(" << c.numColors << ", " << c.startColor << ", " << c.direc << ")");
    Pal p = numbered();
    rotatePalette(chars(p.data()), c.numColors, c.startColor, c.direc);
    int s = c.startColor, n = c.numColors;
    for (int e = 0; e < 256; ++e) {
      int from = e;
      if (e >= s && e < s + n) from = s + (c.direc == 0 ? (e - s + 1) % n : (e - s + n - 1) % n);
      ASSERT_TRUE(holdsColourOf(p, e, from)) << "entry " << e << " should hold the colour of " << from;
    }
  }
  // A B C: direc 0 gives B C A, direc 1 gives C A B.
  Pal p = numbered();
  rotatePalette(chars(p.data()), 3, 10, 0);
  EXPECT_TRUE(holdsColourOf(p, 10, 11) && holdsColourOf(p, 11, 12) && holdsColourOf(p, 12, 10));
  p = numbered();
  rotatePalette(chars(p.data()), 3, 10, 1);
  EXPECT_TRUE(holdsColourOf(p, 10, 12) && holdsColourOf(p, 11, 10) && holdsColourOf(p, 12, 11));
}

TEST(Palette, RotateBackOrNumColorsTimesRestoresTheRun) {
  for (SI n : {SI(1), SI(2), SI(5), SI(256)}) {
    SCOPED_TRACE(n);
    SI start = SI(n == 256 ? 0 : 100);
    Pal p = numbered();
    rotatePalette(chars(p.data()), n, start, 0);
    rotatePalette(chars(p.data()), n, start, 1);
    EXPECT_EQ(p, numbered());
    for (SI direc : {SI(0), SI(1)}) {
      for (int i = 0; i < n; ++i) rotatePalette(chars(p.data()), n, start, direc);
      EXPECT_EQ(p, numbered());
    }
  }
}

// Out of the contract, a run that does not lie within the palette is left
// alone; the palette is exactly 768 bytes on the heap for ASan.
TEST(Palette, RotateOfARunOutsideThePaletteChangesNothing) {
  struct Case {
    SI numColors, startColor;
  };
  const Case cases[] = {{0, 10}, {-5, 10}, {3, -1}, {3, 254}, {257, 0}, {32767, 32767}, {-32768, 0}};
  std::unique_ptr<char[]> pal(new char[768]);
  Pal ref = numbered();
  for (const Case& c : cases) {
    for (SI direc : {SI(0), SI(1)}) {
      SCOPED_TRACE(testing::Message() << "rotatePalette(" << c.numColors << ", " << c.startColor << ", " << direc << ")");
      std::copy(ref.begin(), ref.end(), pal.get());
      rotatePalette(pal.get(), c.numColors, c.startColor, direc);
      EXPECT_TRUE(std::equal(ref.begin(), ref.end(), reinterpret_cast<UC*>(pal.get())));
    }
  }
}

}  // namespace
