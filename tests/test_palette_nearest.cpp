// PALETTE: the city-block nearest-colour search, the remapping of an image
// and the special palette built from both.
#include <vgademo/palette.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "pc/front_end.h"
#include "support/palette_fixtures.h"

namespace {

using namespace palette_support;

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
