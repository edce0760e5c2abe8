// PALETTE: the rotation of a run of entries.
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

}  // namespace
