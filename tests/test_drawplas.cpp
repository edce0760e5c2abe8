// DRAWPLAS: the midpoint-displacement plasma, on plain 64000-byte images.
#include <gtest/gtest.h>

#include <vector>

#include <vgademo/drawplas.h>
#include "host/script/crc32.h"

namespace {

using Image = std::vector<UC>;

Image blank() { return Image(kScreenBytes, 0); }
UC at(const Image& img, int x, int y) { return img[x + 320 * y]; }
bool inside(int x, int y, int x1, int y1, int x2, int y2) {
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// The scene's call: a 280 x 140 window with colours up to 239.
Image scenePlasma(Image img = blank()) {
  DrawPlasma(20, 20, 299, 159, 239, img.data());
  return img;
}

struct Point {
  int x, y;
  UC value;
};

void expectPoints(const Image& img, const std::vector<Point>& points) {
  for (const Point& p : points) EXPECT_EQ(at(img, p.x, p.y), p.value) << "(" << p.x << ", " << p.y << ")";
}

}  // namespace

// The first ten values after the reset, 2B05h 6B1Ah 7F83h 0990h 6FD1h F316h
// 176Fh B12Ch 25DDh B152h, go in order to the four corners (low byte, made
// odd), the four first-level edge midpoints (signed: 6FD1h and 176Fh push
// up, F316h, B12Ch and B152h pull down) and the first two midpoints of the
// top-left quarter. The centre draws none.
TEST(DrawPlasma, FirstTenRandomValuesLandInRecursionOrder) {
  Image img = scenePlasma();
  expectPoints(img, {
                        {20, 20, 0x05},    // 2B05h
                        {299, 20, 0x1B},   // 6B1Ah | 1 = 27
                        {20, 159, 0x83},   // 7F83h: 131
                        {299, 159, 0x91},  // 0990h | 1 = 145
                        {159, 20, 239},    // 6FD1h: D = 487, t = 519, v = 259, limited
                        {299, 89, 71},     // F316h: D = -29, t = 143
                        {159, 159, 189},   // 176Fh: D = 102, t = 378
                        {20, 89, 239},     // B12Ch: D = -172, t = 65500, v = 32750, limited
                        {159, 89, 185},    // centre (239 + 71 + 189 + 239 + 2) / 4
                        {89, 20, 163},     // 25DDh: d = 139, D = 82, t = 326
                        {159, 54, 169},    // B152h: d = 69, D = -85, t = 339
                    });
}

TEST(DrawPlasma, SceneWindowFillsEveryPixelAndNothingElse) {
  Image img = scenePlasma();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      UC v = at(img, x, y);
      if (inside(x, y, 20, 20, 299, 159)) {
        ASSERT_GE(v, 1) << x << "," << y;
        ASSERT_LE(v, 239) << x << "," << y;
      } else {
        ASSERT_EQ(v, 0) << x << "," << y;
      }
    }
  // The whole picture, as an independent model of the same steps draws it.
  EXPECT_EQ(host::crc32(img.data(), img.size()), 0x907F35B1u);
}

TEST(DrawPlasma, WholeScreenWindowStaysInsideTheImage) {
  Image img = blank();
  DrawPlasma(0, 0, 319, 199, 255, img.data());
  for (int i = 0; i < kScreenBytes; ++i) ASSERT_NE(img[i], 0) << i;
  EXPECT_EQ(host::crc32(img.data(), img.size()), 0xB45D2A0Cu);
}

// Pixels around the window, zero or not, neither steer the picture nor
// change: the generator reads and writes only inside x1..x2 x y1..y2.
TEST(DrawPlasma, PixelsOutsideTheWindowAreNeitherReadNorWritten) {
  const Image clean = scenePlasma();
  Image img(kScreenBytes);
  for (int i = 0; i < kScreenBytes; ++i) img[i] = UC(1 + i % 251);
  for (int y = 20; y <= 159; ++y)
    for (int x = 20; x <= 299; ++x) img[x + 320 * y] = 0;
  const Image before = img;
  DrawPlasma(20, 20, 299, 159, 239, img.data());
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int i = x + 320 * y;
      ASSERT_EQ(img[i], inside(x, y, 20, 20, 299, 159) ? clean[i] : before[i]) << x << "," << y;
    }
}

// The second call on the finished picture rewrites the four corners with
// the same values and finds every other point set.
TEST(DrawPlasma, SecondCallRewritesOnlyTheCorners) {
  const Image first = scenePlasma();
  Image img = first;
  for (auto [x, y] : {std::pair{20, 20}, {299, 20}, {20, 159}, {299, 159}}) img[x + 320 * y] = 200;
  img[100 + 320 * 100] = 7;  // an inner point: kept as it stands
  DrawPlasma(20, 20, 299, 159, 239, img.data());
  Image expected = first;
  expected[100 + 320 * 100] = 7;
  EXPECT_EQ(img, expected);
}

TEST(DrawPlasma, TinyWindowsEndAfterTheCornerWrites) {
  struct Case {
    const char* name;
    SI x1, y1, x2, y2;
    std::vector<Point> set;  // every non-zero pixel afterwards
  };
  const Case cases[] = {
      {"one pixel: the fourth corner value wins", 5, 7, 5, 7, {{5, 7, 145}}},
      {"two in a row: the lower corners replace the upper", 5, 7, 6, 7, {{5, 7, 131}, {6, 7, 145}}},
      {"three in a row: one midpoint, 6FD1h, d = 2, D = 3, t = 279",
       5, 7, 7, 7, {{5, 7, 131}, {6, 7, 139}, {7, 7, 145}}},
      {"three in a column: the right corners replace the left",
       5, 7, 5, 9, {{5, 7, 27}, {5, 8, 87}, {5, 9, 145}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image img = blank();
    DrawPlasma(c.x1, c.y1, c.x2, c.y2, 239, img.data());
    Image expected = blank();
    for (const Point& p : c.set) expected[p.x + 320 * p.y] = p.value;
    EXPECT_EQ(img, expected);
  }
}

TEST(DrawPlasma, PresetPixelsStayAndSteerTheirNeighbours) {
  // A preset centre: the top-left quarter's right midpoint is computed from
  // it (B152h: D = -85, t = -85 + 239 + 7 = 161).
  Image img = blank();
  img[159 + 320 * 89] = 7;
  img = scenePlasma(img);
  expectPoints(img, {{159, 89, 7}, {159, 54, 80}});

  // A preset top midpoint draws no number, so the following midpoints take
  // the values one place earlier in the sequence.
  img = blank();
  img[159 + 320 * 20] = 100;
  img = scenePlasma(img);
  expectPoints(img, {
                        {159, 20, 100},
                        {299, 89, 207},   // 6FD1h: D = 242, t = 414
                        {159, 159, 109},  // F316h: d = 279, D = -57, t = 219
                        {20, 89, 93},     // 176Fh: d = 139, D = 50, t = 186
                        {159, 89, 127},   // (100 + 207 + 109 + 93 + 2) / 4
                    });
}

// Only edge midpoints are limited: with a limit of 1 the corners keep their
// odd values above it and every other pixel becomes 1.
TEST(DrawPlasma, CornersAreNotLimitedByMaxColor) {
  Image img = blank();
  DrawPlasma(20, 20, 299, 159, 1, img.data());
  expectPoints(img, {{20, 20, 5}, {299, 20, 27}, {20, 159, 131}, {299, 159, 145}});
  for (int y = 20; y <= 159; ++y)
    for (int x = 20; x <= 299; ++x) {
      bool corner = (x == 20 || x == 299) && (y == 20 || y == 159);
      if (!corner) {
        ASSERT_EQ(at(img, x, y), 1) << x << "," << y;
      }
    }
}

// Arguments the program never passes: a limit outside 1..255 is clamped into
// it, and a window that is reversed or leaves the 320 x 200 image draws
// nothing at all.
TEST(DrawPlasma, LimitOutsideTheByteIsClamped) {
  auto draw = [](SI limit) {
    Image img = blank();
    DrawPlasma(0, 0, 319, 199, limit, img.data());
    return img;
  };
  const Image one = draw(1), full = draw(255);
  EXPECT_EQ(draw(0), one);
  EXPECT_EQ(draw(-300), one);
  EXPECT_EQ(draw(256), full);
  EXPECT_EQ(draw(32767), full);
}

TEST(DrawPlasma, WindowOutsideTheImageOrReversedDrawsNothing) {
  struct Case {
    SI x1, y1, x2, y2;
  };
  const Case cases[] = {
      {-1, 0, 10, 10},  {0, -1, 10, 10},  {0, 0, 320, 10},     {0, 0, 10, 200},
      {10, 0, 9, 10},   {0, 10, 10, 9},   {300, 150, 400, 250}, {-32768, -32768, 32767, 32767},
      {319, 199, 0, 0},
  };
  for (const Case& c : cases) {
    Image img = blank();
    DrawPlasma(c.x1, c.y1, c.x2, c.y2, 239, img.data());
    EXPECT_EQ(img, blank()) << c.x1 << "," << c.y1 << " .. " << c.x2 << "," << c.y2;
  }
  DrawPlasma(0, 0, 319, 199, 239, nullptr);  // no image, no write
}
