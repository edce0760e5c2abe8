// PALETTE filters and nearest colours: grey, negative and brightness steps
// over the entry range PAL_BMASK..PAL_EMASK, their fixed order, the
// city-block nearest-colour search and the remapping of an image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "palette/palette.h"

namespace {

using Pal = std::array<UC, 768>;
using Table = std::array<SI, 256>;

char* chars(UC* p) { return reinterpret_cast<char*>(p); }

Pal randomPal(std::mt19937& rng, int top = 63) {
  Pal p;
  for (UC& b : p) b = UC(rng() % (top + 1));
  return p;
}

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
class Filters : public ::testing::Test {
 protected:
  void SetUp() override { maskPalette(0, 255); }
  void TearDown() override { maskPalette(0, 255); }
};

// Runs first in its process (ctest runs every case alone).
TEST(FiltersAtStart, RangeCoversTheWholePalette) {
  EXPECT_EQ(PAL_BMASK, 0);
  EXPECT_EQ(PAL_EMASK, 255);
}

// --- Grey -------------------------------------------------------------------

TEST_F(Filters, GreyIsTheTruncated30_59_11LuminanceOfTheSignedComponents) {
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

TEST_F(Filters, GreyTurnsEveryEntryGrey) {
  std::mt19937 rng(1);
  Pal p = randomPal(rng), out = filtered(p, 0x01, 0);
  for (int e = 0; e < 256; ++e) {
    int grey = (30 * p[size_t(3 * e)] + 59 * p[size_t(3 * e + 1)] + 11 * p[size_t(3 * e + 2)]) / 100;
    for (int c = 0; c < 3; ++c) ASSERT_EQ(out[size_t(3 * e + c)], grey) << "entry " << e;
  }
}

// --- Negative -----------------------------------------------------------------

TEST_F(Filters, NegativeMirrorsEachComponentAt63AndTwiceRestores) {
  Pal p;
  for (int k = 0; k < 768; ++k) p[size_t(k)] = UC(k % 256);  // every byte value
  Pal once = filtered(p, 0x02, 0);
  EXPECT_EQ(once[0], 63);
  EXPECT_EQ(once[63], 0);
  EXPECT_EQ(once[20], 43);
  EXPECT_EQ(once[100], UC(63 - 100));  // computed in 8 bits
  EXPECT_EQ(filtered(once, 0x02, 0), p);
}

// --- Brightness steps -----------------------------------------------------------

int clamp63(long v) { return v < 0 ? 0 : v > 63 ? 63 : int(v); }

TEST_F(Filters, BrightnessStepMovesOneComponentAndClampsTo0To63) {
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
  for (int k = 0; k < 768; ++k) all[size_t(k)] = UC(k / 3 % 64);  // entry e: (e%64, e%64, e%64)
  for (int bit = 0; bit < 3; ++bit) {
    for (int step = -64; step <= 64; ++step) {
      Pal out = filtered(all, SI(0x04 << bit), SI(step));
      for (int k = 0; k < 768; ++k) {
        int want = k % 3 == bit ? clamp63(all[size_t(k)] + step) : all[size_t(k)];
        ASSERT_EQ(out[size_t(k)], want) << "bit " << bit << ", step " << step << ", byte " << k;
      }
    }
  }
  Pal lit = filtered(all, 0x1C, 5);
  for (int k = 0; k < 768; ++k) ASSERT_EQ(lit[size_t(k)], clamp63(all[size_t(k)] + 5));
}

// Components above 63 lie outside the Palette type. Within -64..64 the step
// and the component are added as bytes, so the sum may wrap before the clamp;
// beyond -64..64 the sum is taken at full width and saturates.
TEST_F(Filters, BrightnessStepAddsAsBytesWithinPlusMinus64) {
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
      {200, 65, 9},   {100, 100, 63}, {63, 100, 63},  {0, -100, 0},  {200, -100, 0},
      {127, 32767, 63}, {128, -32768, 0},
  };
  for (const Case& c : cases) {
    for (int bit = 0; bit < 3; ++bit) {
      SCOPED_TRACE(testing::Message() << "component " << c.component << ", step " << c.step << ", bit " << bit);
      Pal p{};
      for (int k = 0; k < 768; ++k) p[size_t(k)] = UC(k % 3 == bit ? c.component : 7);
      Pal out = filtered(p, SI(0x04 << bit), SI(c.step));
      for (int k = 0; k < 768; ++k) ASSERT_EQ(out[size_t(k)], k % 3 == bit ? c.result : 7) << "byte " << k;
    }
  }
}

// Steps beyond -64..64 saturate instead of wrapping as 8-bit sums would.
TEST_F(Filters, StepsBeyond64Saturate) {
  Pal all;
  for (int k = 0; k < 768; ++k) all[size_t(k)] = UC(k / 3 % 64);
  for (int step : {65, 100, 127, 128, 129, 200, 255, 256, 32767, -65, -100, -128, -129, -256, -32768}) {
    SCOPED_TRACE(step);
    Pal out = filtered(all, 0x1C, SI(step));
    for (int k = 0; k < 768; ++k) ASSERT_EQ(out[size_t(k)], step > 0 ? 63 : 0) << "byte " << k;
  }
}

// --- Operation codes and their order ----------------------------------------------

TEST_F(Filters, CodesWithoutTheFiveBitsChangeNothingAndOtherBitsAreIgnored) {
  std::mt19937 rng(2);
  Pal p = randomPal(rng);
  for (int op : {0x00, 0x20, 0x40, 0x80, 0x100, 0x7FE0, -32768}) EXPECT_EQ(filtered(p, SI(op), 9), p) << op;
  EXPECT_EQ(filtered(p, SI(0xFFE3), 9), filtered(p, 0x03, 9));
  EXPECT_EQ(filtered(p, -1, 9), filtered(p, 0x1F, 9));
}

// Grey, then negative, then red, green and blue, whatever bits are set.
TEST_F(Filters, FiltersRunGreyNegativeRedGreenBlueInThisOrder) {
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

TEST_F(Filters, RangeLimitsEveryFilterAndIsClampedToThePalette) {
  struct Case {
    SI bv, ev;
    int first, last;  // entries that change; last < first: none
  };
  const Case cases[] = {{16, 31, 16, 31},  {10, 9, 1, 0},      {0, 255, 0, 255},   {-10, 300, 0, 255},
                        {-100, -1, 1, 0},  {256, 400, 1, 0},   {250, 1000, 250, 255}, {-32768, 32767, 0, 255},
                        {255, 255, 255, 255}};
  std::mt19937 rng(4);
  Pal p = randomPal(rng);
  std::unique_ptr<char[]> exact(new char[768]);  // ASan sees a store past it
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
      for (int k = 0; k < 768; ++k) {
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

TEST_F(Filters, NearestOfAPaletteInItselfIsTheLowestIndexWithTheSameColour) {
  Pal distinct;
  for (int e = 0; e < 256; ++e) setEntry(distinct, e, e % 64, e / 64 * 16, (e * 7) % 64);
  Table t = nearest(distinct, distinct);
  for (int e = 0; e < 256; ++e) EXPECT_EQ(t[size_t(e)], e);

  Pal dup;
  for (int e = 0; e < 256; ++e) setEntry(dup, e, e % 10, 0, 0);  // ten colours repeated
  t = nearest(dup, dup);
  for (int e = 0; e < 256; ++e) EXPECT_EQ(t[size_t(e)], e % 10) << "entry " << e;
}

TEST_F(Filters, NearestTakesTheLowestIndexAmongEqualDistances) {
  Pal src{}, dst;
  setEntry(src, 0, 10, 10, 10);
  for (int e = 0; e < 256; ++e) setEntry(dst, e, 63, 63, 63);
  setEntry(dst, 3, 10, 10, 13);  // distance 3
  setEntry(dst, 5, 12, 10, 10);  // distance 2
  setEntry(dst, 9, 10, 8, 10);   // distance 2
  EXPECT_EQ(nearest(src, dst)[0], 5);
}

TEST_F(Filters, NearestMatchesABruteForceSearchBetweenUnrelatedPalettes) {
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
TEST_F(Filters, NearestOfAColourFarFromEveryCandidateIsStillTheNearest) {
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

TEST_F(Filters, NearestImageMapsEachPixelThroughTheTableLowByte) {
  std::mt19937 rng(6);
  Table identity, shuffled;
  for (int i = 0; i < 256; ++i) identity[size_t(i)] = SI(i);
  for (int i = 0; i < 256; ++i) shuffled[size_t(i)] = SI((i * 37 + 11) % 256);
  shuffled[1] = 300;     // out of the contract: the low byte, 2Ch
  shuffled[2] = -1;      // FFh
  shuffled[3] = -32768;  // 00h

  for (UI size : {UI(0), UI(1), UI(777), UI(64000), UI(65535)}) {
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
TEST_F(Filters, SpecialPaletteFiltersPal1ThenFindsItsNearestColours) {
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
