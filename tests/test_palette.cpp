// PALETTE on the virtual PC: the DAC loads and their retrace phases, timed
// to the tick against the CRT, the read-back, the 16-bit mix, the fades
// through the frame timeline, the rotation of a run of entries; the grey,
// negative and brightness filters over the range PAL_BMASK..PAL_EMASK, the
// city-block nearest-colour search and the remapping of an image.
#include <vgademo/palette.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "pc/pc.h"
#include "support/crt_timeline.h"
#include "support/recorder.h"

namespace {

using pc::Ticks;
using Pal = std::array<UC, kPaletteBytes>;
constexpr Ticks kUs = pc::kPortTicks;  // every port access is one bus cycle

char* chars(UC* p) { return reinterpret_cast<char*>(p); }

Pal randomPal(std::mt19937& rng, int top = 63) {
  Pal p;
  for (UC& b : p) b = UC(rng() % (top + 1));
  return p;
}

Pal dacNow() {
  Pal p;
  std::copy(pc::dac(), pc::dac() + kPaletteBytes, p.begin());
  return p;
}

// --- The CRT, from its constants ----------------------------------------------

// A fresh PC in mode 13h; the CRT starts at line 0 with the mode switch.
struct Crt : testing_support::CrtTimeline {
  explicit Crt(pc::Sink* sink = nullptr) : CrtTimeline{(pc::boot(pc::Clock::Virtual, sink), pc::int10(0x13), pc::now())} {}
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
  std::unique_ptr<char[]> pal(new char[kPaletteBytes]);
  for (int i = 0; i < kPaletteBytes; ++i) pal[size_t(i)] = char(rng() % 64);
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

// The two synchronised loads, called at every phase around retrace 2. Both
// set the index before they wait, then wait for one change of bit 3 of
// 3DAh and the opposite one: _SetPalC for a retrace to begin and end, so it
// sends at the top of the frame (and, called during a retrace, only waits
// for that one to end); _SetPalCP for no retrace and then a new one, so it
// sends at the start of a retrace (and lets a current one pass).
struct SyncLoad {
  const char* name;
  bool atRetraceStart;  // _SetPalCP
  SI b, e;
};
const SyncLoad kSyncLoads[] = {{"_SetPalC", false, 0, 255}, {"_SetPalCP", true, 0, 255}, {"_SetPalCP", true, 16, 31}};

TEST(Palette, SynchronisedLoadsSendAfterTheirRetraceWaitsFromAnyPhase) {
  std::mt19937 rng(4);
  Pal oldPal = randomPal(rng), pal = randomPal(rng);
  for (const SyncLoad& load : kSyncLoads) {
    for (size_t p = 0; p < 11; ++p) {
      testing_support::Recorder rec;
      Crt crt(&rec);
      _SetPal(chars(oldPal.data()));
      goTo(phasesAround(crt)[p]);
      const Ticks t0 = pc::now();
      SCOPED_TRACE(testing::Message() << load.name << " of " << load.b << ".." << load.e << ", called "
                                      << double(t0 - crt.retraceStart(2)) / kUs << " us after retrace 2 began");
      const size_t framesBefore = rec.frames.size();
      if (load.atRetraceStart) _SetPalCP(chars(pal.data()), load.b, load.e);
      else _SetPalC(chars(pal.data()));
      // 3C8h is written before the first poll; a write after the waits would
      // end one microsecond later.
      const bool first = !load.atRetraceStart;
      const Ticks sendFrom = crt.pollUntil(crt.pollUntil(t0 + kUs, first), !first);
      const long bytes = 3 * (load.e - load.b + 1);
      EXPECT_EQ(pc::now(), sendFrom + bytes * kUs);
      EXPECT_EQ(crt.inRetrace(sendFrom), load.atRetraceStart) << "sends at the top of the frame or in a retrace";
      Pal want = oldPal;
      std::copy(pal.begin() + 3 * load.b, pal.begin() + 3 * load.e + 3, want.begin() + 3 * load.b);
      EXPECT_EQ(dacNow(), want);
      ASSERT_EQ(rec.frames.size() - framesBefore, size_t(crt.startsIn(t0, pc::now())));
      const bool calledInRetrace = crt.inRetrace(t0 + kUs);  // the first poll falls in a retrace
      if (load.atRetraceStart) {
        // The retrace that starts the transfer hands its frame first.
        ASSERT_GT(rec.frames.size(), framesBefore);
        EXPECT_EQ(rec.frames.back().dac, oldPal);
        if (calledInRetrace) {
          EXPECT_GT(rec.frames.back().time, t0) << "the current retrace was let pass";
        }
        if (bytes < 48) {
          EXPECT_TRUE(crt.inRetrace(pc::now())) << "a short run lands within the retrace";
        }
      } else {
        if (calledInRetrace) {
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

// Read during dynamic initialisation, before any test writes them.
const Pal kTmpPltAtStart = std::to_array(_TmpPlt), kPaletteAtStart = std::to_array(_Palette);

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

// --- rotatePalette --------------------------------------------------------------

Pal numbered() {
  Pal p;
  for (int k = 0; k < kPaletteBytes; ++k) p[size_t(k)] = UC(k / 3 * 7 + k % 3);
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
  std::unique_ptr<char[]> pal(new char[kPaletteBytes]);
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

// --- Filters ------------------------------------------------------------------

using Table = std::array<SI, 256>;

void setEntry(Pal& p, int n, int r, int g, int b) {
  p[size_t(3 * n)] = UC(r);
  p[size_t(3 * n + 1)] = UC(g);
  p[size_t(3 * n + 2)] = UC(b);
}

Pal filtered(Pal p, SI op, SI step) {
  filter(chars(p.data()), op, step);
  return p;
}

// The range starts (and each test starts) as the whole palette.
class PaletteFilters : public ::testing::Test {
 protected:
  void SetUp() override { maskPalette(0, 255); }
  void TearDown() override { maskPalette(0, 255); }
};

// Read during dynamic initialisation, before any test sets the range.
const SI kBMaskAtStart = PAL_BMASK, kEMaskAtStart = PAL_EMASK;

TEST_F(PaletteFilters, RangeCoversTheWholePaletteAtStart) {
  EXPECT_EQ(kBMaskAtStart, 0);
  EXPECT_EQ(kEMaskAtStart, 255);
}

// --- Grey -------------------------------------------------------------------

TEST_F(PaletteFilters, GreyIsTheTruncated30_59_11LuminanceOfTheSignedComponents) {
  struct Case {
    int r, g, b, grey;
  };
  const Case cases[] = {
      {63, 63, 63, 63}, {63, 0, 0, 18}, {0, 63, 0, 37}, {0, 0, 63, 6}, {10, 20, 30, 18}, {0, 0, 9, 0},
      {200, 0, 0, 240},  // read as -56: -1680 / 100 = -16, truncated toward zero, stored as F0h
      {0, 255, 255, 0},    // read as -1, -1: -70 / 100 truncates to 0
  };
  Pal p{};
  for (int i = 0; i < int(std::size(cases)); ++i) setEntry(p, i, cases[i].r, cases[i].g, cases[i].b);
  Pal out = filtered(p, 0x01, 0);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(testing::Message() << "(" << cases[i].r << ", " << cases[i].g << ", " << cases[i].b << ")");
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[size_t(3 * i + c)], cases[i].grey);
  }
}

TEST_F(PaletteFilters, GreyTurnsEveryEntryGrey) {
  std::mt19937 rng(1);
  Pal p = randomPal(rng), out = filtered(p, 0x01, 0);
  for (int e = 0; e < 256; ++e) {
    int grey = (30 * p[size_t(3 * e)] + 59 * p[size_t(3 * e + 1)] + 11 * p[size_t(3 * e + 2)]) / 100;
    for (int c = 0; c < 3; ++c) ASSERT_EQ(out[size_t(3 * e + c)], grey) << "entry " << e;
  }
}

// --- Negative -----------------------------------------------------------------

TEST_F(PaletteFilters, NegativeMirrorsEachComponentAt63AndTwiceRestores) {
  Pal p;
  for (int k = 0; k < kPaletteBytes; ++k) p[size_t(k)] = UC(k % 256);  // every byte value
  Pal once = filtered(p, 0x02, 0);
  EXPECT_EQ(once[0], 63);
  EXPECT_EQ(once[63], 0);
  EXPECT_EQ(once[20], 43);
  EXPECT_EQ(once[100], UC(63 - 100));  // computed in 8 bits
  EXPECT_EQ(filtered(once, 0x02, 0), p);
}

// --- Brightness steps -----------------------------------------------------------

int clamp63(long v) { return v < 0 ? 0 : v > 63 ? 63 : int(v); }

TEST_F(PaletteFilters, BrightnessStepMovesOneComponentAndClampsTo0To63) {
  Pal p{};
  setEntry(p, 0, 60, 1, 2);
  setEntry(p, 1, 5, 3, 4);
  Pal up = filtered(p, 0x04, 10), down = filtered(p, 0x04, -10);
  EXPECT_EQ(up[0], 63);
  EXPECT_EQ(down[3], 0);
  EXPECT_EQ(up[1], 1);
  EXPECT_EQ(up[2], 2);
  EXPECT_EQ(down[4], 3);
  EXPECT_EQ(down[5], 4);

  // Every component value with every step from -64 to 64, for each bit.
  Pal all;
  for (int k = 0; k < kPaletteBytes; ++k) all[size_t(k)] = UC(k / 3 % 64);  // entry e: (e%64, e%64, e%64)
  for (int bit = 0; bit < 3; ++bit) {
    for (int step = -64; step <= 64; ++step) {
      Pal out = filtered(all, SI(0x04 << bit), SI(step));
      for (int k = 0; k < kPaletteBytes; ++k) {
        int want = k % 3 == bit ? clamp63(all[size_t(k)] + step) : all[size_t(k)];
        ASSERT_EQ(out[size_t(k)], want) << "bit " << bit << ", step " << step << ", byte " << k;
      }
    }
  }
  Pal lit = filtered(all, 0x1C, 5);
  for (int k = 0; k < kPaletteBytes; ++k) ASSERT_EQ(lit[size_t(k)], clamp63(all[size_t(k)] + 5));
}

// Components above 63 lie outside the Palette type. Within -64..64 the step
// and the component are added as bytes, so the sum may wrap before the clamp;
// beyond -64..64 the sum is taken at full width and saturates.
TEST_F(PaletteFilters, BrightnessStepAddsAsBytesWithinPlusMinus64) {
  struct Case {
    int component, step, result;
  };
  const Case cases[] = {
      {60, 10, 63},   {5, -10, 0},    {63, 64, 63},   {63, -64, 0},  {0, 64, 63},
      {64, 0, 63},    {100, 0, 63},   {100, 27, 63},  // 127
      {100, 28, 0},   // 128 is -128 as a byte
      {100, 50, 0},   {127, 1, 0},    {128, 0, 0},    {200, 10, 0},  // -56 + 10
      {200, 64, 8},   {250, 64, 58},  {255, 1, 0},    {255, 5, 4},
      {191, -64, 63},  // -65 - 64 = -129 wraps to 127
      {192, -64, 0},  {130, -10, 63}, // -126 - 10 = -136 wraps to 120
      // The edges of the byte sum: 64 and -64 still wrap, 65 and -65 saturate.
      {100, 64, 0},   // 164 is -92 as a byte
      {100, 65, 63},  {156, -64, 63},  // -100 - 64 = -164 wraps to 92
      {156, -65, 0},
      {200, 65, 9},   {100, 100, 63}, {63, 100, 63},  {0, -100, 0},  {200, -100, 0},
      {127, 32767, 63}, {128, -32768, 0},
  };
  for (const Case& c : cases) {
    for (int bit = 0; bit < 3; ++bit) {
      SCOPED_TRACE(testing::Message() << "component " << c.component << ", step " << c.step << ", bit " << bit);
      Pal p{};
      for (int k = 0; k < kPaletteBytes; ++k) p[size_t(k)] = UC(k % 3 == bit ? c.component : 7);
      Pal out = filtered(p, SI(0x04 << bit), SI(c.step));
      for (int k = 0; k < kPaletteBytes; ++k) ASSERT_EQ(out[size_t(k)], k % 3 == bit ? c.result : 7) << "byte " << k;
    }
  }
}

// Steps beyond -64..64 saturate instead of wrapping as 8-bit sums would.
TEST_F(PaletteFilters, StepsBeyond64Saturate) {
  Pal all;
  for (int k = 0; k < kPaletteBytes; ++k) all[size_t(k)] = UC(k / 3 % 64);
  for (int step : {65, 100, 127, 128, 129, 200, 255, 256, 32767, -65, -100, -128, -129, -256, -32768}) {
    SCOPED_TRACE(step);
    Pal out = filtered(all, 0x1C, SI(step));
    for (int k = 0; k < kPaletteBytes; ++k) ASSERT_EQ(out[size_t(k)], step > 0 ? 63 : 0) << "byte " << k;
  }
}

// --- Operation codes and their order ----------------------------------------------

TEST_F(PaletteFilters, CodesWithoutTheFiveBitsChangeNothingAndOtherBitsAreIgnored) {
  std::mt19937 rng(2);
  Pal p = randomPal(rng);
  for (int op : {0x00, 0x20, 0x40, 0x80, 0x100, 0x7FE0, -32768}) EXPECT_EQ(filtered(p, SI(op), 9), p) << op;
  EXPECT_EQ(filtered(p, SI(0xFFE3), 9), filtered(p, 0x03, 9));
  EXPECT_EQ(filtered(p, -1, 9), filtered(p, 0x1F, 9));
}

// Grey, then negative, then red, green and blue, whatever bits are set.
TEST_F(PaletteFilters, FiltersRunGreyNegativeRedGreenBlueInThisOrder) {
  std::mt19937 rng(3);
  Pal p = randomPal(rng);
  for (int op = 0; op < 32; ++op) {
    for (SI step : {SI(-20), SI(7)}) {
      Pal want = p;
      for (int bit = 0; bit < 5; ++bit)
        if (op & (1 << bit)) want = filtered(want, SI(1 << bit), step);
      ASSERT_EQ(filtered(p, SI(op), step), want) << "opcode " << op << ", step " << step;
    }
  }
  Pal one{};
  setEntry(one, 0, 10, 20, 30);
  Pal negGrey = filtered(one, 0x03, 0);
  EXPECT_EQ(negGrey[0], 63 - 18) << "the negative of the grey";
  EXPECT_EQ(negGrey[2], 63 - 18);
}

// --- The entry range ------------------------------------------------------------

TEST_F(PaletteFilters, RangeLimitsEveryFilterAndIsClampedToThePalette) {
  struct Case {
    SI bv, ev;
    int first, last;  // entries that change; last < first: none
  };
  const Case cases[] = {{16, 31, 16, 31},  {10, 9, 1, 0},      {0, 255, 0, 255},   {-10, 300, 0, 255},
                        {-100, -1, 1, 0},  {256, 400, 1, 0},   {250, 1000, 250, 255}, {-32768, 32767, 0, 255},
                        {255, 255, 255, 255}};
  std::mt19937 rng(4);
  Pal p = randomPal(rng);
  std::unique_ptr<char[]> exact(new char[kPaletteBytes]);  // ASan sees a store past it
  for (const Case& c : cases) {
    for (SI op : {SI(0x01), SI(0x02), SI(0x04), SI(0x08), SI(0x10), SI(0x1F)}) {
      SCOPED_TRACE(testing::Message() << "maskPalette(" << c.bv << ", " << c.ev << "), opcode " << op);
      maskPalette(0, 255);
      Pal whole = filtered(p, op, 9);
      maskPalette(c.bv, c.ev);
      EXPECT_EQ(PAL_BMASK, c.bv);
      EXPECT_EQ(PAL_EMASK, c.ev);
      std::copy(p.begin(), p.end(), exact.get());
      filter(exact.get(), op, 9);
      for (int k = 0; k < kPaletteBytes; ++k) {
        bool inside = k / 3 >= c.first && k / 3 <= c.last;
        ASSERT_EQ(UC(exact[size_t(k)]), inside ? whole[size_t(k)] : p[size_t(k)]) << "byte " << k;
      }
    }
  }
}

// --- Nearest colours --------------------------------------------------------------

int distance(const Pal& a, int i, const Pal& b, int j) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d += std::abs(int(a[size_t(3 * i + c)]) - int(b[size_t(3 * j + c)]));
  return d;
}

Table nearest(Pal src, Pal dst) {
  Table t;
  t.fill(-1);
  findNearestColor(chars(src.data()), chars(dst.data()), t.data());
  return t;
}

TEST_F(PaletteFilters, NearestOfAPaletteInItselfIsTheLowestIndexWithTheSameColour) {
  Pal distinct;
  for (int e = 0; e < 256; ++e) setEntry(distinct, e, e % 64, e / 64 * 16, (e * 7) % 64);
  Table t = nearest(distinct, distinct);
  for (int e = 0; e < 256; ++e) EXPECT_EQ(t[size_t(e)], e);

  Pal dup;
  for (int e = 0; e < 256; ++e) setEntry(dup, e, e % 10, 0, 0);  // ten colours repeated
  t = nearest(dup, dup);
  for (int e = 0; e < 256; ++e) EXPECT_EQ(t[size_t(e)], e % 10) << "entry " << e;
}

TEST_F(PaletteFilters, NearestTakesTheLowestIndexAmongEqualDistances) {
  Pal src{}, dst;
  setEntry(src, 0, 10, 10, 10);
  for (int e = 0; e < 256; ++e) setEntry(dst, e, 63, 63, 63);
  setEntry(dst, 3, 10, 10, 13);  // distance 3
  setEntry(dst, 5, 12, 10, 10);  // distance 2
  setEntry(dst, 9, 10, 8, 10);   // distance 2
  EXPECT_EQ(nearest(src, dst)[0], 5);
}

TEST_F(PaletteFilters, NearestMatchesABruteForceSearchBetweenUnrelatedPalettes) {
  std::mt19937 rng(5);
  for (int run = 0; run < 20; ++run) {
    Pal src = randomPal(rng), dst = randomPal(rng);
    if (run % 2) std::copy(src.begin(), src.begin() + 300, dst.begin() + 300);  // some exact matches
    Table t = nearest(src, dst);
    for (int i = 0; i < 256; ++i) {
      int best = 0;
      for (int j = 1; j < 256; ++j)
        if (distance(src, i, dst, j) < distance(src, i, dst, best)) best = j;
      ASSERT_EQ(t[size_t(i)], best) << "run " << run << ", entry " << i;
    }
  }
}

// A source colour 255 or more away from every candidate (possible only with
// components above 63) still gets its nearest candidate, entry 0 included.
TEST_F(PaletteFilters, NearestOfAColourFarFromEveryCandidateIsStillTheNearest) {
  Pal src{}, dst{};
  setEntry(src, 0, 255, 255, 255);
  setEntry(src, 1, 255, 0, 0);  // exactly 255 from black
  setEntry(src, 2, 200, 200, 200);
  setEntry(dst, 7, 63, 63, 63);
  setEntry(dst, 8, 63, 0, 0);
  Table t = nearest(src, dst);
  EXPECT_EQ(t[0], 7);
  EXPECT_EQ(t[1], 8);
  EXPECT_EQ(t[2], 7);
  Pal black{};
  t = nearest(src, black);
  EXPECT_EQ(t[0], 0);
}

// --- Remapping an image ------------------------------------------------------------

TEST_F(PaletteFilters, NearestImageMapsEachPixelThroughTheTableLowByte) {
  std::mt19937 rng(6);
  Table identity, shuffled;
  for (int i = 0; i < 256; ++i) identity[size_t(i)] = SI(i);
  for (int i = 0; i < 256; ++i) shuffled[size_t(i)] = SI((i * 37 + 11) % 256);
  shuffled[1] = 300;     // out of the contract: the low byte, 2Ch
  shuffled[2] = -1;      // FFh
  shuffled[3] = -32768;  // 00h

  for (UI size : {UI(0), UI(1), UI(777), UI(kScreenBytes), UI(65535)}) {
    SCOPED_TRACE(size);
    std::unique_ptr<UC[]> in(new UC[size]), out(new UC[size + 1u]);
    for (size_t i = 0; i < size; ++i) in[i] = UC(rng());
    std::fill(out.get(), out.get() + size + 1u, UC(0x5A));
    makeNearestImage(out.get(), in.get(), identity.data(), size);
    ASSERT_TRUE(std::equal(in.get(), in.get() + size, out.get()));
    ASSERT_EQ(out[size], 0x5A) << "one pixel too many";
    makeNearestImage(out.get(), in.get(), shuffled.data(), size);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(out[i], UC(shuffled[in[i]])) << "pixel " << i;
    // In place: every pixel read before it is written, none read twice.
    makeNearestImage(in.get(), in.get(), shuffled.data(), size);
    ASSERT_TRUE(std::equal(in.get(), in.get() + size, out.get()));
  }
  UC px[3] = {1, 2, 3}, res[3];
  makeNearestImage(res, px, shuffled.data(), 3);
  EXPECT_EQ(res[0], 0x2C);
  EXPECT_EQ(res[1], 0xFF);
  EXPECT_EQ(res[2], 0x00);
}

// A colour palette seen through the grey filter, in a palette whose entry g
// is the grey g: each entry maps to its own grey value.
TEST_F(PaletteFilters, SpecialPaletteFiltersPal1ThenFindsItsNearestColours) {
  std::mt19937 rng(7);
  Pal colours = randomPal(rng), greys{};
  for (int g = 0; g < 64; ++g) setEntry(greys, g, g, g, g);
  for (int e = 64; e < 256; ++e) setEntry(greys, e, 63, 0, 63);
  Pal p1 = colours;
  Table t;
  t.fill(-1);
  makeSpecialPalette(p1.data(), greys.data(), 0x01, 0, t.data());
  EXPECT_EQ(p1, filtered(colours, 0x01, 0)) << "pal1 is left filtered";
  for (int e = 0; e < 256; ++e) EXPECT_EQ(t[size_t(e)], p1[size_t(3 * e)]) << "entry " << e;

  maskPalette(0, 127);
  Pal p2 = colours;
  makeSpecialPalette(p2.data(), colours.data(), 0x02, 0, t.data());
  EXPECT_EQ(p2, filtered(colours, 0x02, 0));
  EXPECT_EQ(t, nearest(p2, colours)) << "the search covers all 256 entries whatever the range";
}

}  // namespace
