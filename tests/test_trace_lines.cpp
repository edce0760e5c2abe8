// The trace's lines, which the capture tool and the web page both write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/trace_lines.h"

namespace {

std::string lineOf(host::TraceLines& lines, const pc::Frame& f, int keys) {
  char buf[host::TraceLines::kLongestLine];
  return std::string(buf, lines.write(buf, f, keys));
}

TEST(TraceLines, FormatAndChecksumsFollowTheFrame) {
  std::vector<UC> video(kScreenBytes, 0), dac(kPaletteBytes, 0);
  host::TraceLines lines;
  pc::Frame f{3, 1234567 * pc::kTicksPerUs + 5, video.data(), dac.data(), kPaletteBytes};
  // CRC-32 of 64000 zero bytes and of 768 zero bytes.
  EXPECT_EQ(lineOf(lines, f, 2), "3\t1234567\t7dc291ab\tf5a0f415\t768\t2\n");
  video[kScreenBytes - 1] = 1;  // a change in the last byte is seen
  dac[0] = 1;                   // and one in the first DAC byte
  f.number = 4;
  std::string changed = lineOf(lines, f, 0);
  EXPECT_NE(changed.substr(10, 8), "7dc291ab") << changed;
  EXPECT_NE(changed.substr(19, 8), "f5a0f415") << changed;
  video[kScreenBytes - 1] = 0;
  dac[0] = 0;
  f.number = 5;
  EXPECT_EQ(lineOf(lines, f, 0), "5\t1234567\t7dc291ab\tf5a0f415\t768\t0\n");
}

TEST(TraceLines, LongestLineFits) {
  std::vector<UC> video(kScreenBytes, 0xFF), dac(kPaletteBytes, 0x3F);
  host::TraceLines lines;
  pc::Frame f{UINT64_MAX, INT64_MAX, video.data(), dac.data(), UINT32_MAX};
  EXPECT_LE(lineOf(lines, f, INT32_MIN).size(), host::TraceLines::kLongestLine);
}

}  // namespace
