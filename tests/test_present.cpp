// Which rows of a new frame a host must show again.
#include <gtest/gtest.h>

#include <vector>

#include "host/present/present.h"

namespace {

TEST(ShownFrame, MarksTheRowsThatLookDifferent) {
  std::vector<UC> video(kScreenBytes, 0), dac(kPaletteBytes, 0);
  video[kScreenW * 7 + 100] = 9;  // entry 9 shows on row 7 only
  host::ShownFrame shown;
  EXPECT_TRUE(shown.update(video.data(), dac.data()).all()) << "the first frame";
  EXPECT_TRUE(shown.update(video.data(), dac.data()).none()) << "the same frame again";

  video[kScreenW * 150 + 319] = 1;  // one pixel, at the end of row 150
  auto rows = shown.update(video.data(), dac.data());
  EXPECT_EQ(rows.count(), 1u);
  EXPECT_TRUE(rows.test(150));

  dac[3 * 9 + 2] = 63;  // entry 9 turns blue: only where it shows
  rows = shown.update(video.data(), dac.data());
  EXPECT_EQ(rows.count(), 1u);
  EXPECT_TRUE(rows.test(7));

  dac[0] = 5;  // entry 0 is on every row
  EXPECT_TRUE(shown.update(video.data(), dac.data()).all());

  EXPECT_EQ(shown.video()[kScreenW * 150 + 319], 1);
  EXPECT_EQ(shown.dac()[0], 5);
  shown.forget();
  EXPECT_FALSE(shown.shown());
  EXPECT_TRUE(shown.update(video.data(), dac.data()).all()) << "after forget()";
}

}  // namespace
