// The capture tool's command line, option by option: what it accepts and
// what it makes of it, and what it refuses with which message. The shell
// test (capture_test.sh) checks the exit status and usage of a few of these.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/common/capture_options.h"

namespace {

using Keys = std::map<std::uint64_t, int>;
// Frame number to the count of keys entering there, as expected when the command line has no
// --keys. The first --keys replaces these two presses instead of adding to them: "--keys 5" gives
// {5: 1} alone, and an empty list gives no keys at all.
const Keys kDefault = {{700, 1}, {2600, 1}};

// The member defaults are the settings of an empty command line, so a case names only what its
// options change and still has every other setting checked. Designated initializers must follow
// the order of declaration here, so a new member has to go where the cases can name it in turn.
struct Accepted {
  std::vector<std::string> args;
  Keys keys = kDefault;
  std::string png = {}, trace = {}, video = {};
  // Both ends of the frame range are included; UINT64_MAX as the last frame leaves the range
  // without an upper end.
  std::uint64_t first = 0, last = UINT64_MAX, every = 1, maxFrames = host::kDefaultMaxFrames;
};

struct Refused {
  std::vector<std::string> args;
  std::string message;  // the whole one-line error
};

// Quotes every argument so that empty values and blanks show in a failure's trace: {"--keys", ""}
// becomes '--keys' ''. Even an empty first argument adds its two quotes, so s is empty only before
// the first argument, or after the loop when there was none.
std::string join(const std::vector<std::string>& args) {
  std::string s;
  for (auto& a : args) s += (s.empty() ? "'" : " '") + a + "'";
  return s.empty() ? "(none)" : s;
}

}  // namespace

TEST(CaptureOptions, AcceptedOptionsGiveTheirSettings) {
  const std::uint64_t big = UINT64_MAX;
  const Accepted cases[] = {
      {.args = {}},
      {.args = {"--keys", ""}, .keys = {}},  // presses none
      {.args = {"--keys", "5"}, .keys = {{5, 1}}},
      {.args = {"--keys", "0,3,3,10"}, .keys = {{0, 1}, {3, 2}, {10, 1}}},  // a frame listed twice: two keys
      {.args = {"--keys", "9,2"}, .keys = {{2, 1}, {9, 1}}},                 // any order
      {.args = {"--keys", "007"}, .keys = {{7, 1}}},
      {.args = {"--keys", "18446744073709551615"}, .keys = {{big, 1}}},
      {.args = {"--png", "out"}, .png = "out"},
      {.args = {"--trace", "-"}, .trace = "-"},  // standard output
      {.args = {"--trace", "t.tsv", "--video", "v.mp4"}, .trace = "t.tsv", .video = "v.mp4"},
      {.args = {"--frames", "10:20"}, .first = 10, .last = 20},
      {.args = {"--frames", "5:5"}, .first = 5, .last = 5},
      {.args = {"--frames", "0:18446744073709551615"}, .first = 0, .last = big},
      {.args = {"--every", "1"}, .every = 1},
      {.args = {"--every", "70"}, .every = 70},
      {.args = {"--max-frames", "1"}, .maxFrames = 1},
      {.args = {"--max-frames", "18446744073709551615"}, .maxFrames = big},
      // Given again, an option replaces its value; --keys lists add up.
      {.args = {"--png", "a", "--png", "b"}, .png = "b"},
      {.args = {"--every", "2", "--every", "3"}, .every = 3},
      {.args = {"--keys", "1,2", "--keys", "2"}, .keys = {{1, 1}, {2, 2}}},
      {.args = {"--keys", "", "--keys", ""}, .keys = {}},
      // A value that looks like an option is a value.
      {.args = {"--png", "--keys"}, .png = "--keys"},
      {.args = {"--video", "-"}, .video = "-"},
      {.args = {"--png", "p", "--keys", "1", "--frames", "2:8", "--every", "3", "--trace", "t", "--video",
                "v.mkv", "--max-frames", "9"},
       .keys = {{1, 1}},
       .png = "p",
       .trace = "t",
       .video = "v.mkv",
       .first = 2,
       .last = 8,
       .every = 3,
       .maxFrames = 9},
  };

  for (const Accepted& c : cases) {
    SCOPED_TRACE(join(c.args));
    std::string error;
    auto o = host::parseCaptureOptions(c.args, error);
    // The assertion must come before the reads through o below, which need a result. It leaves the
    // whole test, so the cases after a refused one are not tried.
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(o->keys, c.keys);
    EXPECT_EQ(o->pngDir, c.png);
    EXPECT_EQ(o->trace, c.trace);
    EXPECT_EQ(o->video, c.video);
    EXPECT_EQ(o->firstFrame, c.first);
    EXPECT_EQ(o->lastFrame, c.last);
    EXPECT_EQ(o->every, c.every);
    EXPECT_EQ(o->maxFrames, c.maxFrames);
  }
}

TEST(CaptureOptions, BadOptionsAreRefusedWithTheirReason) {
  // Each case appends the option's whole value in quotes, not just the part that is wrong: for
  // "1,x" the message ends in '1,x'.
  const std::string keys = "--keys takes frame numbers separated by commas, not ";
  const std::string frames = "--frames takes A:B with A <= B, not ";
  const std::string every = "--every takes a whole number of at least 1, not ";
  const std::string max = "--max-frames takes a whole number of at least 1, not ";
  // The number cases mark the edges of the accepted table: 18446744073709551615 is taken there,
  // while one more, 2^64, is refused here instead of wrapping round to 0. Signs, blanks,
  // hexadecimal, fractions and exponents are refused too, so a number is decimal digits only. A
  // missing value and an empty one are told apart: "--png" alone needs a value, "--png" with ""
  // needs a directory.
  const Refused cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-k", "1"}, "unknown option '-k'"},
      {{"700"}, "unknown option '700'"},
      {{""}, "unknown option ''"},
      {{"--keys=700"}, "unknown option '--keys=700'"},
      {{"--keys"}, "--keys needs a value"},
      {{"--keys", "1,x"}, keys + "'1,x'"},
      {{"--keys", "1,,2"}, keys + "'1,,2'"},
      {{"--keys", "1,"}, keys + "'1,'"},
      {{"--keys", ",1"}, keys + "',1'"},
      {{"--keys", ","}, keys + "','"},
      {{"--keys", "-1"}, keys + "'-1'"},
      {{"--keys", "+1"}, keys + "'+1'"},
      {{"--keys", " 1"}, keys + "' 1'"},
      {{"--keys", "1 ,2"}, keys + "'1 ,2'"},
      {{"--keys", "0x10"}, keys + "'0x10'"},
      {{"--keys", "1.5"}, keys + "'1.5'"},
      {{"--keys", "18446744073709551616"}, keys + "'18446744073709551616'"},  // 2^64
      {{"--frames", "5:2"}, frames + "'5:2'"},
      {{"--frames", "5"}, frames + "'5'"},
      {{"--frames", "5:"}, frames + "'5:'"},
      {{"--frames", ":5"}, frames + "':5'"},
      {{"--frames", "1:2:3"}, frames + "'1:2:3'"},
      {{"--frames", "a:b"}, frames + "'a:b'"},
      {{"--frames", "-1:5"}, frames + "'-1:5'"},
      {{"--frames", "0:18446744073709551616"}, frames + "'0:18446744073709551616'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--every", "0"}, every + "'0'"},
      {{"--every", "-2"}, every + "'-2'"},
      {{"--every", ""}, every + "''"},
      {{"--every", "2x"}, every + "'2x'"},
      {{"--max-frames", "0"}, max + "'0'"},
      {{"--max-frames", "1e3"}, max + "'1e3'"},
      {{"--max-frames"}, "--max-frames needs a value"},
      {{"--png"}, "--png needs a value"},
      {{"--png", ""}, "--png needs a directory"},
      {{"--trace", ""}, "--trace needs a file name"},
      {{"--video", ""}, "--video needs a file name"},
      {{"--trace"}, "--trace needs a value"},
      {{"--video"}, "--video needs a value"},
      // The first fault is the one reported.
      {{"--every", "0", "--bogus"}, every + "'0'"},
      {{"--trace", "t", "--frames", "2:1", "--keys", "x"}, frames + "'2:1'"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(join(c.args));
    // A new string for each case, so a message left by the case before cannot pass for this one's.
    std::string error;
    // Nothing below reads the result, so a wrongly accepted case is reported and the remaining
    // ones still run.
    EXPECT_FALSE(host::parseCaptureOptions(c.args, error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(CaptureOptions, FramesAndEverySelectFromTheFirstFrameOn) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::uint64_t> selected;  // among frames 0..30
  };
  // Steps count from the first frame of the range, not from frame 0: 3:30 with every 100 selects
  // frame 3, though 3 is no multiple of 100. The last frame counts only if a step lands on it:
  // 10:20 by 5 ends on 20, and 10:21 ends there too because the next step, 25, is past the range.
  const Case cases[] = {
      {{"--frames", "0:3"}, {0, 1, 2, 3}},
      {{"--frames", "10:20", "--every", "5"}, {10, 15, 20}},
      {{"--frames", "10:21", "--every", "5"}, {10, 15, 20}},
      {{"--frames", "7:7"}, {7}},
      {{"--frames", "3:30", "--every", "100"}, {3}},
      {{"--every", "10"}, {0, 10, 20, 30}},
      {{"--frames", "28:1000"}, {28, 29, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(join(c.args));
    std::string error;
    auto o = host::parseCaptureOptions(c.args, error);
    ASSERT_TRUE(o) << error;
    std::vector<std::uint64_t> got;
    // Asks about frames 0 to 30 in rising order, so the expected lists must be sorted. The bound
    // also cuts the range 28:1000 down to 28, 29 and 30.
    for (std::uint64_t n = 0; n <= 30; ++n)
      if (o->selected(n)) got.push_back(n);
    EXPECT_EQ(got, c.selected);
  }
}
