// PALETTE: the grey, negative and brightness filters over the range
// PAL_BMASK..PAL_EMASK.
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

}  // namespace
