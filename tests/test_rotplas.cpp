// ROTPLAS: the plasma colours 1..239 cycle one place toward lower indices.
#include <gtest/gtest.h>

#include <array>

#include <vgademo/rotplas.h>
#include <vgademo/palette.h>

namespace {

using Pal = std::array<UC, kPaletteBytes>;

// Every byte different from its neighbours' entries, entry 0 not black.
Pal distinct() {
  Pal p;
  for (int i = 0; i < kPaletteBytes; ++i) p[i] = UC(i * 7 + 3);
  return p;
}

}  // namespace

TEST(RotatePlasma, EachEntryTakesTheNextAndEntry1WrapsTo239) {
  const Pal before = distinct();
  Pal p = before;
  RotatePlasma(p.data());
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(p[c], 0) << "entry 0 is black";
    for (int k = 1; k <= 238; ++k) ASSERT_EQ(p[3 * k + c], before[3 * (k + 1) + c]) << k;
    EXPECT_EQ(p[3 * 239 + c], before[3 + c]);
    for (int k = 240; k <= 255; ++k) ASSERT_EQ(p[3 * k + c], before[3 * k + c]) << k;
  }
}

TEST(RotatePlasma, After239CallsTheColoursAreBack) {
  Pal p = distinct();
  for (int n = 0; n < 239; ++n) RotatePlasma(p.data());
  Pal expected = distinct();
  expected[0] = expected[1] = expected[2] = 0;
  EXPECT_EQ(p, expected);
}

// The same as the general rotation of the run 1..239, direction 0, with the
// background forced to black.
TEST(RotatePlasma, MatchesRotatePaletteOfEntries1To239) {
  Pal p = distinct(), q = distinct();
  for (int n = 0; n < 5; ++n) {
    RotatePlasma(p.data());
    rotatePalette(reinterpret_cast<char*>(q.data()), 239, 1, 0);
    q[0] = q[1] = q[2] = 0;
    ASSERT_EQ(p, q) << "after " << n + 1 << " calls";
  }
}
