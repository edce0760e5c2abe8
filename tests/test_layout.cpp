// The 4:3 area and the blow-up factor, shared by the window and the web page.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/present/layout.h"

namespace {

TEST(Layout, PutsTheLargest4to3AreaInTheMiddle) {
  struct Case { int w, h; host::Area area; int prescale; };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}, 4},      // the default window: 3x of 320x240
      {1200, 600, {200, 0, 800, 600}, 3},   // wide: bars left and right
      {600, 800, {0, 175, 600, 450}, 3},    // tall: bars above and below
      {320, 200, {26, 0, 267, 200}, 1},
      {1920, 1080, {240, 0, 1440, 1080}, 6},
      {3840, 2160, {480, 0, 2880, 2160}, host::kMaxPrescale},  // capped
      {0, 0, {0, 0, 0, 0}, 1},              // minimised
  };
  for (const Case& c : cases) {
    host::Layout l = host::layoutFor(c.w, c.h);
    EXPECT_EQ(l.area.x, c.area.x) << c.w << "x" << c.h;
    EXPECT_EQ(l.area.y, c.area.y) << c.w << "x" << c.h;
    EXPECT_EQ(l.area.w, c.area.w) << c.w << "x" << c.h;
    EXPECT_EQ(l.area.h, c.area.h) << c.w << "x" << c.h;
    EXPECT_EQ(l.prescale, c.prescale) << c.w << "x" << c.h;
  }
}

TEST(Layout, StaysInsideAnyWindowAndPrescalesJustEnough) {
  for (int w = 1; w <= 2000; w += 37)
    for (int h = 1; h <= 2000; h += 41) {
      host::Layout l = host::layoutFor(w, h);
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      ASSERT_GE(l.area.x, 0);
      ASSERT_GE(l.area.y, 0);
      ASSERT_LE(l.area.x + l.area.w, w);
      ASSERT_LE(l.area.y + l.area.h, h);
      ASSERT_TRUE(l.area.w == w || l.area.h == h);           // touches two sides
      ASSERT_LE(std::abs(3 * l.area.w - 4 * l.area.h), 4);    // 4:3 to the pixel
      ASSERT_LE(std::abs(2 * l.area.x + l.area.w - w), 1);    // centred
      ASSERT_LE(std::abs(2 * l.area.y + l.area.h - h), 1);
      ASSERT_TRUE(200 * l.prescale >= l.area.h || l.prescale == host::kMaxPrescale);
      ASSERT_TRUE(l.prescale == 1 || 200 * (l.prescale - 1) < l.area.h);
    }
}

}  // namespace
