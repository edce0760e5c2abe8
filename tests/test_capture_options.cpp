// The capture tool's command line, option by option: what it accepts and
// what it makes of it, and what it refuses with which message. The shell
// test (capture_test.sh) checks the exit status and usage of a few of these.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/script/capture_options.h"
#include "host/common/program_name.h"
#include "host/capture/output_places.h"
#include "host/capture/video_pipe.h"
#include "support/files.h"

namespace {

using Keys = std::map<std::uint64_t, int>;
// Maps a frame number to how many keys are pressed on it, so 700 and 2600 get one press each. This
// is the schedule expected whenever the arguments give no --keys.
const Keys kDefault = {{700, 1}, {2600, 1}};

// One accepted command line with the settings it must give. The member defaults are those of an
// empty command line, so a case spells out only what its arguments change. Designated initialisers
// must follow the order of declaration, so a new member goes where the cases can still name it in
// order.
struct Accepted {
  std::vector<std::string> args;
  Keys keys = kDefault;
  std::string png = {}, trace = {}, video = {};
  // Both ends of the frame range count as inside it, so UINT64_MAX as the last frame means no
  // upper limit.
  std::uint64_t first = 0, last = UINT64_MAX, every = 1, maxFrames = host::kDefaultMaxFrames;
};

// One refused command line. The message is compared in full, so a change of wording in the parser
// has to be made here too.
struct Refused {
  std::vector<std::string> args;
  std::string message;  // the whole one-line error
};

// Labels a case in the failure output. Each argument is quoted so that an empty one stays visible:
// {"--keys", ""} becomes '--keys' ''. An empty list would give an empty label, hence "(none)".
std::string join(const std::vector<std::string>& args) {
  std::string s;
  for (auto& a : args) s += (s.empty() ? "'" : " '") + a + "'";
  return s.empty() ? "(none)" : s;
}

}  // namespace

TEST(CaptureOptions, AcceptedOptionsGiveTheirSettings) {
  // The largest 64-bit value, 18446744073709551615. The cases write it out in digits to show that
  // the parser takes the whole range; one more is among the refused values of the next test.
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

  // Every setting is compared in every case, so an option that disturbs a setting it should leave
  // alone fails here as well.
  for (const Accepted& c : cases) {
    SCOPED_TRACE(join(c.args));
    std::string error;
    auto o = host::parseCaptureOptions(c.args, error);
    // The result is dereferenced below, so a refused case has to end the test here; the parser's
    // reason is printed with it.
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
  // The fixed part of each message, up to the refused value. The cases append that value in quotes
  // exactly as it was given, with its spaces, signs and leading commas.
  const std::string keys = "--keys takes frame numbers separated by commas, not ";
  const std::string frames = "--frames takes A:B with A <= B, not ";
  const std::string every = "--every takes a whole number of at least 1, not ";
  const std::string max = "--max-frames takes a whole number of at least 1, not ";
  // The number cases pin a strict reading: digits only, with no sign, space, hex prefix, fraction
  // or exponent, and no wrap past 64 bits. A missing value and an empty one are told apart:
  // "--png" alone needs a value, while "--png" with "" needs a directory.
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
      {{"--gif", ""}, "--gif needs a file name"},
      {{"--video-lossless", "--gif", "g.gif"}, "--video-lossless needs --video FILE"},
      {{"--gif-loop", "-1"}, "--gif-loop takes how many times the GIF plays, 0 (for ever) to 65536, not '-1'"},
      {{"--gif-loop", "65537"}, "--gif-loop takes how many times the GIF plays, 0 (for ever) to 65536, not '65537'"},
      {{"--gif-scale", "0"}, "--gif-scale takes a whole number from 1 to 16, not '0'"},
      {{"--gif-scale", "17"}, "--gif-scale takes a whole number from 1 to 16, not '17'"},
      // The first fault is the one reported.
      {{"--every", "0", "--bogus"}, every + "'0'"},
      {{"--trace", "t", "--frames", "2:1", "--keys", "x"}, frames + "'2:1'"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(join(c.args));
    // A fresh string for each case, so that a message left by the case before cannot pass for this
    // one.
    std::string error;
    EXPECT_FALSE(host::parseCaptureOptions(c.args, error));
    EXPECT_EQ(error, c.message);
  }
}

// The step is counted from the first frame of the range, not from frame 0, and the last frame need
// not be hit: 10:21 with a step of 5 gives 10, 15 and 20, and 3:30 with a step of 100 gives frame
// 3 alone.
TEST(CaptureOptions, FramesAndEverySelectFromTheFirstFrameOn) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::uint64_t> selected;  // among frames 0..30
  };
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
    // Asks about frames 0 to 30 one by one, which is why the range 28:1000 is expected to end at
    // 30.
    for (std::uint64_t n = 0; n <= 30; ++n)
      if (o->selected(n)) got.push_back(n);
    EXPECT_EQ(got, c.selected);
  }
}

// The GIF's own settings, and its step: every second frame unless --every
// is given, which then steps the GIF as it steps the PNGs and the video.
TEST(CaptureOptions, GifTakesEverySecondFrameUnlessEveryIsGiven) {
  // The cases fill this by position: arguments, the common step, the GIF's step, its loop count
  // and its scale.
  struct Case {
    std::vector<std::string> args;
    std::uint64_t every, gifEvery;
    unsigned loops;
    int scale;
  };
  // An explicit "--every 1" must be told apart from no --every at all. Both leave the common step
  // at 1, but the first gives the GIF a step of 1 and the second a step of 2. The order of --gif
  // and --every makes no difference.
  const Case cases[] = {
      {{"--gif", "g.gif"}, 1, 2, 0, 1},
      {{"--gif", "g.gif", "--png", "p"}, 1, 2, 0, 1},
      {{"--every", "1", "--gif", "g.gif"}, 1, 1, 0, 1},
      {{"--gif", "g.gif", "--every", "3"}, 3, 3, 0, 1},
      {{"--gif", "g.gif", "--gif-loop", "1", "--gif-scale", "2"}, 1, 2, 1, 2},
      {{"--gif-loop", "65536", "--gif-scale", "16"}, 1, 2, 65536, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(join(c.args));
    std::string error;
    auto o = host::parseCaptureOptions(c.args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->every, c.every);
    EXPECT_EQ(o->gifEvery, c.gifEvery);
    EXPECT_EQ(o->gifLoops, c.loops);
    EXPECT_EQ(o->gifScale, c.scale);
  }
  std::string error;
  // The GIF's own step of 2 also starts at the first frame of the range, so 3:9 gives 3, 5, 7 and
  // 9. The loop runs on to 12 to show that nothing after the last frame is taken.
  auto o = host::parseCaptureOptions({"--frames", "3:9", "--gif", "g.gif"}, error);
  ASSERT_TRUE(o) << error;
  std::vector<std::uint64_t> got;
  for (std::uint64_t n = 0; n <= 12; ++n)
    if (o->gifSelected(n)) got.push_back(n);
  EXPECT_EQ(got, (std::vector<std::uint64_t>{3, 5, 7, 9}));
}

// The video's rate for every N-th frame: 25.175 MHz / 359200 / N in lowest
// terms, both parts within ffmpeg's 32-bit fractions, for every N.
TEST(CaptureOptions, VideoRateIsAReducedFractionThatFits) {
  // 25175000 / 359200 reduces by 200 to 125875 / 1796. A step of 5 cancels against the numerator
  // and gives 25175 / 1796. A step of 1195703 gives the denominator 1796 * 1195703 = 2147482588,
  // just under the limit of 2147483647; the next step would pass it and is held there. The last
  // two steps make a product beyond 64 bits, and UINT64_MAX, a multiple of 5, still has its
  // numerator reduced to 25175.
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {1, "125875/1796"},
      {4, "125875/7184"},
      {5, "25175/1796"},
      {125875, "1/1796"},
      {1195703, "125875/2147482588"},
      {1195704, "125875/2147483647"},  // longer gaps than the largest denominator allows
      {576460752303423488ull, "125875/2147483647"},
      {UINT64_MAX, "25175/2147483647"},
  };
  for (auto& [every, want] : cases) EXPECT_EQ(host::videoRate(every), want) << every;
}

// Two outputs on one file are found through ".", "..", symbolic links and
// hard links; different files are not taken for one.
TEST(CaptureOptions, OutputsOnOneFileCollide) {
  testing_support::TempDir dir;
  // One real folder, reached under a second name through the link made next.
  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::create_directory_symlink(dir.path() / "sub", dir.path() / "link");
  // A hard link needs an existing file, so this one is written first. The files called v.mp4 and
  // w.mp4 are not created, so the comparison also has to work for outputs that do not exist yet.
  testing_support::writeFile(dir.file("sub/old.mp4"), {1});
  std::filesystem::create_hard_link(dir.path() / "sub/old.mp4", dir.path() / "hard.mp4");
  struct Case {
    std::string a, b;
    bool same;
  };
  // The pairs cover equal text, a detour through "..", a linked folder and two names of one file.
  // The last three hold different files, among them the same file name in two folders.
  const std::vector<Case> cases = {
      {dir.file("v.mp4"), dir.file("v.mp4"), true},
      {dir.file("v.mp4"), dir.file("sub/../v.mp4"), true},
      {dir.file("sub/v.mp4"), dir.file("./link/v.mp4"), true},
      {dir.file("sub/old.mp4"), dir.file("hard.mp4"), true},
      {dir.file("v.mp4"), dir.file("w.mp4"), false},
      {dir.file("sub/v.mp4"), dir.file("v.mp4"), false},
      {dir.file("sub/old.mp4"), dir.file("sub/v.mp4"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::sameFile(c.a, c.b), c.same) << c.a << " " << c.b;
    // The same pair is then put through the check on the options, which returns an empty string
    // when nothing collides and a message otherwise.
    host::CaptureOptions o;
    o.trace = c.a;
    o.video = c.b;
    EXPECT_EQ(host::outputsThatCollide(o).empty(), !c.same) << c.a << " " << c.b;
  }
  // The GIF joins the checks, against either of the others.
  host::CaptureOptions gif;
  gif.trace = dir.file("t.tsv");
  gif.video = dir.file("v.mp4");
  // Names the video's file by another route. The message must show both paths as they were given,
  // not a resolved form, so that the user finds them again on the command line.
  gif.gif = dir.file("sub/../v.mp4");
  EXPECT_EQ(host::outputsThatCollide(gif), "--video " + gif.video + " and --gif " + gif.gif + " name the same file");
  gif.gif = dir.file("g.gif");
  EXPECT_EQ(host::outputsThatCollide(gif), "");
  gif.gif = dir.file("t.tsv");
  EXPECT_EQ(host::outputsThatCollide(gif), "--trace " + gif.trace + " and --gif " + gif.gif + " name the same file");
  // The two values are equal as text, yet must not be reported as a collision.
  host::CaptureOptions toStdout;
  toStdout.trace = "-";
  toStdout.video = "-";
  EXPECT_EQ(host::outputsThatCollide(toStdout), "") << "the trace on standard output is no file";
}

// The web page's fragment, whole: a NUL or any byte outside the grammar
// makes it a bad fragment, never a shorter good one.
TEST(CaptureOptions, TraceFragmentTakesTheGrammarWhole) {
  using namespace std::string_literals;
  std::string error;
  // "trace" alone plays the default keys, whereas "trace=" further down has an empty list and
  // presses none.
  auto defaults = host::parseTraceFragment("trace", error);
  ASSERT_TRUE(defaults) << error;
  EXPECT_EQ(defaults->keys, (std::map<std::uint64_t, int>{{700, 1}, {2600, 1}}));
  // A frame listed twice counts as two presses, as with --keys.
  auto own = host::parseTraceFragment("trace=5,5,9", error);
  ASSERT_TRUE(own) << error;
  EXPECT_EQ(own->keys, (std::map<std::uint64_t, int>{{5, 2}, {9, 1}}));
  auto none = host::parseTraceFragment("trace=", error);
  ASSERT_TRUE(none) << error;
  EXPECT_TRUE(none->keys.empty());
  EXPECT_EQ(none->maxFrames, host::kDefaultMaxFrames);

  // Each fragment is paired with the way the message must show it: a NUL, a newline and bytes
  // above 0x7F appear as \x and two capital hex digits. The s suffix makes a std::string of the
  // literal's full length; without it the text would end at the first NUL and the bytes after it
  // would go untested.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"trace=700\0x"s, "#trace=700\\x00x"},
      {"trace\0=x"s, "#trace\\x00=x"},
      {"trace=700\0"s, "#trace=700\\x00"},
      {"trace\0"s, "#trace\\x00"},
      {"tracex", "#tracex"},
      {"trace=1,x", "#trace=1,x"},
      {"trace= 5", "#trace= 5"},
      {"trace=5\n", "#trace=5\\x0A"},
      {"trace=\xE0\xA4", "#trace=\\xE0\\xA4"},
      {"trac", "#trac"},
  };
  for (auto& [fragment, shown] : bad) {
    error.clear();
    EXPECT_FALSE(host::parseTraceFragment(fragment, error)) << shown;
    // rfind with position 0 matches only at the start, so this is a prefix check: the quoted
    // fragment is pinned and the explanation after the colon is left free.
    EXPECT_EQ(error.rfind("bad fragment '" + shown + "': ", 0), 0u) << error;
  }
}

namespace {

// Builds the schedule a test expects from input lines: a header is put in front, then the text is
// parsed and expanded by the host's own functions. A body that does not parse is reported as a
// failure and gives an empty schedule, so the caller can go on.
host::InputSchedule expanded(const std::string& body) {
  std::string error;
  auto s = host::parseInputScript("vgademo-input 1 program hello toolkit 1.0.0\n" + body, error);
  EXPECT_TRUE(s) << error;
  return s ? host::expandInput(s->events) : host::InputSchedule{};
}

}  // namespace

// --input replaces the default keys, adds up with --keys, and takes only a
// file made for the program being captured.
TEST(CaptureOptions, InputFileIsPlayedForItsOwnProgramOnly) {
  testing_support::TempDir dir;
  // Carries the running toolkit's own version, so files that start with it give no version
  // warning.
  const std::string ours = std::string("vgademo-input 1 program hello toolkit ") + host::toolkitVersion() + "\n";
  // Writes a file into the test's folder and returns its full path, which the messages quote.
  // EXPECT is used because ASSERT returns without a value and would not compile in a function that
  // returns a string.
  auto write = [&](const std::string& name, const std::string& text) {
    EXPECT_TRUE(testing_support::writeFile(dir.file(name), testing_support::Bytes(text.begin(), text.end())));
    return dir.file(name);
  };
  std::string good = write("good.txt", ours + "# two keys\n700 press Space\n900 text \"Hi\"\n");
  std::string other = write("other.txt", "vgademo-input 1 program card toolkit 1.0.0\n");
  std::string older = write("older.txt", "vgademo-input 1 program hello toolkit 0.9.0\n5 press a\n");
  std::string jumps = write("jumps.txt", ours + "5 jump 100\n9 jump 7\n");
  std::string bad = write("bad.txt", ours + "5 press Foo\n");
  std::string missing = dir.file("none.txt");

  std::string error;
  std::vector<std::string> warnings;
  auto o = host::parseCaptureOptions({"--input", good}, error, "hello", warnings);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->keys.empty());  // no default schedule
  EXPECT_EQ(o->input, expanded("700 press Space\n900 text \"Hi\"\n"));
  EXPECT_TRUE(warnings.empty());
  // With both options the listed keys and the file's events are kept side by side, and the default
  // presses at 700 and 2600 stay out.
  o = host::parseCaptureOptions({"--keys", "5", "--input", good}, error, "hello", warnings);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->keys, (Keys{{5, 1}}));
  EXPECT_EQ(o->input, expanded("700 press Space\n900 text \"Hi\"\n"));

  // Another toolkit version is only a warning: parsing succeeds and the events are taken as usual.
  o = host::parseCaptureOptions({"--input", older}, error, "hello", warnings);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->input, expanded("5 press a\n"));
  EXPECT_EQ(warnings, (std::vector<std::string>{older + " was made with vgademo 0.9.0, this is " +
                                                host::toolkitVersion() + ": it is played all the same"}));
  // The list is shared by the calls of this test, so it is emptied before the next exact
  // comparison.
  warnings.clear();
  o = host::parseCaptureOptions({"--input", jumps}, error, "hello", warnings);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          jumps + " moves PC time on 2 time(s) (jump lines): the capture tool does not apply those yet"}));

  // A folder can be opened but not read, which is why its message differs from that of a missing
  // file. /dev/zero has no end, so only a limit on the size stops the reading. When --input is
  // given twice the later file counts, as the good file followed by the missing one shows.
  const Refused refused[] = {
      {{"--input", other}, other + " is input for the program 'card', not for 'hello'"},
      {{"--input", bad}, bad + ": line 2: no key is named 'Foo'"},
      {{"--input", missing}, missing + ": cannot open: No such file or directory"},
      {{"--input", dir.path().string()}, dir.path().string() + ": cannot read: Is a directory"},
      {{"--input", "/dev/zero"}, "/dev/zero: longer than 256 MiB"},
      {{"--input", good, "--input", missing}, missing + ": cannot open: No such file or directory"},  // the last one
      {{"--input", ""}, "--input needs a file name"},
      {{"--input"}, "--input needs a value"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(join(c.args));
    EXPECT_FALSE(host::parseCaptureOptions(c.args, error, "hello", warnings));
    // The error string is reused from case to case. Neighbouring cases expect different messages,
    // so one left over from the case before would fail here.
    EXPECT_EQ(error, c.message);
  }
}

TEST(CaptureOptions, ProgramNameWithoutOneCompiledInIsArgv0sWithoutCapture) {
  // The name is kept for the whole process. The suffix "-capture" is dropped from it, and a name
  // without the suffix is returned unchanged.
  host::setProgramName("hello-capture");
  EXPECT_EQ(host::builtProgramName(), "hello");
  host::setProgramName("mine");
  EXPECT_EQ(host::builtProgramName(), "mine");
  // Later tests in the same process would otherwise see "mine".
  host::setProgramName("vgademo");
}

TEST(CaptureOptions, TraceFragmentSpellsAFewEvents) {
  // The events are written as lines of an input file, so the short fragment form is checked
  // against the file form through expanded().
  struct Case {
    std::string fragment;
    Keys keys;
    std::string events;  // as input lines
  };
  // A bare number counts as a key press and goes into keys; an item with a colon becomes an input
  // event, and the two may be mixed. A comma separates items, so one inside text is written %2C:
  // a%2Cb%20%22c%5C%0A stands for a comma b, a space, a double quote, c, a backslash and a
  // newline.
  const Case cases[] = {
      {"trace=700:Space,900:Left,950:text:hi", {}, "700 press Space\n900 press Left\n950 text \"hi\"\n"},
      {"trace=5,900:down:Ctrl+c,3,901:up:Ctrl+c", {{3, 1}, {5, 1}}, "900 down Ctrl+c\n901 up Ctrl+c\n"},
      {"trace=10:move:160:100,10:buttons:left+right,11:buttons:none", {},
       "10 move 160 100\n10 buttons left right\n11 buttons none\n"},
      {"trace=12:text:a%2Cb%20%22c%5C%0A", {}, "12 text \"a,b \\\"c\\\\\\n\"\n"},
      {"trace=20:a,10:b,20:c", {}, "10 press b\n20 press a\n20 press c\n"},  // by frame, one frame's in order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    std::string error;
    auto o = host::parseTraceFragment(c.fragment, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->keys, c.keys);
    EXPECT_EQ(o->input, expanded(c.events));
  }
  // Pairs a fragment with the reason expected for it; an empty reason means that only the general
  // usage text follows. Percent codes are decoded in text alone, so the key name in 700:down:%20a
  // is looked up, and quoted back, as it stands.
  const std::pair<std::string, std::string> bad[] = {
      {"trace=700:Foo", "'700:Foo': no key is named 'Foo'"},
      {"trace=700:text:%4", "'700:text:%4': a % in text is followed by two hex digits"},
      {"trace=700:text:%01", "'700:text:%01': text holds the byte \\x01, which no key of the US layout types"},
      {"trace=700:move:1", "'700:move:1': move is F:move:X:Y"},
      {"trace=700:hold:a", "'700:hold:a': unknown event 'hold'"},
      {"trace=700:down:%20a", "'700:down:%20a': no key is named '%20a'"},
      {"trace=x:a", "'x:a': an event is FRAME WHAT ..., with FRAME a frame number"},
      {"trace=700:a,", ""},
      {"trace=5,,700:a", ""},
  };
  for (auto& [fragment, why] : bad) {
    SCOPED_TRACE(fragment);
    std::string error;
    EXPECT_FALSE(host::parseTraceFragment(fragment, error));
    // Checks the start of the message. With a reason it reads "bad fragment '#trace=700:Foo':
    // '700:Foo': no key is named 'Foo'; use", and without one "bad fragment '#trace=700:a,': use".
    // The usage text beyond that word is not pinned.
    EXPECT_EQ(error.rfind("bad fragment '#" + fragment + "': " + (why.empty() ? "use" : why + "; use"), 0), 0u)
        << error;
  }
}
