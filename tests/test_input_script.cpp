// The input format: what a file says, what a bad one is told, the writer
// against the parser, and what the events become for the PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/input_script.h"

namespace {

const std::string kHeader = "vgademo-input 1 program hello toolkit 1.0.0\n";

// A name the key table lacks is reported here with its spelling. The check does not stop the test,
// and make and brk read through the result, so callers must pass names that findKey knows.
const host::Key* key(const char* name) {
  const host::Key* k = host::findKey(name);
  EXPECT_NE(k, nullptr) << name;
  return k;
}

// An action carries the scan code and the extended flag, not the name. Up, for instance, is scan
// 72 with the flag set, which Recorder logs as "72e".
host::InputAction make(const char* name) { return {host::InputAction::Make, key(name)->scan, key(name)->extended}; }
host::InputAction brk(const char* name) { return {host::InputAction::Break, key(name)->scan, key(name)->extended}; }

// Takes event lines without the header and runs them through the parser and then expandInput. A
// body that fails to parse is reported with the parser's message and gives an empty schedule, so
// the caller's comparison still runs.
host::InputSchedule expand(const std::string& body) {
  std::string error;
  auto s = host::parseInputScript(kHeader + body, error);
  EXPECT_TRUE(s) << error;
  return s ? host::expandInput(s->events) : host::InputSchedule{};
}

}  // namespace

TEST(InputScript, BadFilesAreToldTheLineAndWhy) {
  struct Case {
    std::string text;
    std::string error;  // the whole message
  };
  const Case cases[] = {
      {"", "line 1: the file is empty: its first line must be 'vgademo-input VERSION program NAME toolkit VERSION'"},
      {"# a comment first\n" + kHeader,
       "line 1: the first line must be 'vgademo-input VERSION program NAME toolkit VERSION'"},
      {"vgademo-input 1 program hello\n",
       "line 1: the first line must be 'vgademo-input VERSION program NAME toolkit VERSION'"},
      {"vgademo-input x program hello toolkit 1\n", "line 1: the format's version is a whole number from 1"},
      {"vgademo-input 2 program hello toolkit 1\n",
       "line 1: the file is in the input format's version 2; this toolkit reads version 1"},
      {"vgademo-input 1 program hello toolkit 1.0\r\r\n",
       "line 1: the program's name and the toolkit's version are printable ASCII"},
      {kHeader + "\n# fine\n5 press Foo\n", "line 4: no key is named 'Foo'"},
      {kHeader + "5 press Ctrl+\n", "line 2: 'Ctrl+' has an empty key name"},
      {kHeader + "5 press a+b\n", "line 2: 'a' is not a modifier (Ctrl, Shift, Alt, LeftCtrl, ...)"},
      {kHeader + "5 press Ctrl+LeftCtrl+c\n", "line 2: 'LeftCtrl' is named twice"},
      {kHeader + "5 press a b\n", "line 2: down, up and press take one key: a name, or modifiers and a name (Ctrl+C)"},
      {kHeader + "-5 press a\n", "line 2: an event is FRAME WHAT ..., with FRAME a frame number"},
      {kHeader + "18446744073709551616 press a\n", "line 2: an event is FRAME WHAT ..., with FRAME a frame number"},
      {kHeader + "18446744073709551615 press a\n", "line 2: frame 18446744073709551615 is too late for this event"},
      {kHeader + "5\n", "line 2: an event is FRAME WHAT ..., with FRAME a frame number"},
      {kHeader + "5 hold a\n",
       "line 2: unknown event 'hold' (down, up, press, text, move, buttons, check, jump)"},
      {kHeader + "9 press a\n5 press b\n",
       "line 3: frame 5 comes before frame 9 of line 2: events go in frame order"},
      {kHeader + "5 text hi\n", "line 2: text takes a string in double quotes"},
      {kHeader + "5 text \"hi\n", "line 2: text's string has no closing quote"},
      {kHeader + "5 text \"hi\\\"\n", "line 2: text's string has no closing quote"},
      {kHeader + "5 text \"hi\" x\n", "line 2: something follows text's string"},
      {kHeader + "5 text \"\"\n", "line 2: text's string is empty"},
      {kHeader + "5 text \"a\\qb\"\n", "line 2: unknown escape '\\q' in text"},
      {kHeader + "5 text \"caf\xC3\xA9\"\n", "line 2: text holds the byte \\xC3, which no key of the US layout types"},
      {kHeader + "5 move 10\n", "line 2: move takes X Y, picture pixels (whole numbers from -32768 to 32767)"},
      {kHeader + "5 move 10 40000\n", "line 2: move takes X Y, picture pixels (whole numbers from -32768 to 32767)"},
      {kHeader + "5 buttons\n", "line 2: buttons takes none, or any of left, right and middle"},
      {kHeader + "5 buttons left left\n", "line 2: buttons takes none, or any of left, right and middle, each once"},
      {kHeader + "5 buttons none left\n", "line 2: buttons takes none, or any of left, right and middle, each once"},
      {kHeader + "5 check 7dc291ab\n", "line 2: check takes the screen's and the DAC's CRC-32, 8 hex digits each"},
      {kHeader + "5 check 7dc291a ff44cf88\n", "line 2: check takes the screen's and the DAC's CRC-32, 8 hex digits each"},
      {kHeader + "5 check 7dc291ab ff44cf88\n5 check 7dc291ab ff44cf88\n",
       "line 3: frame 5 is checked on line 2 already"},
      {kHeader + "5 jump 0\n", "line 2: jump takes a whole number of PC ticks (1/35245 us), at least 1"},
      {kHeader + "5 jump -3\n", "line 2: jump takes a whole number of PC ticks (1/35245 us), at least 1"},
      {kHeader + std::string("5 press a\0\n", 11), "line 2: the line holds a NUL byte"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so that a message left by an earlier case cannot satisfy a
    // later one.
    std::string error;
    EXPECT_FALSE(host::parseInputScript(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(InputScript, WriterAndParserAgreeOnEveryEvent) {
  using E = host::InputEvent;
  host::InputScript s;
  s.program = "hello";
  s.toolkit = "1.0.0";
  // Frames may repeat but not go back, as the parser demands. The text holds each character the
  // writer has to escape, the buttons go from none (0) to all three (7), and dacCrc begins with
  // zeros to show that they are kept.
  s.events = {
      {.frame = 0, .kind = E::Press, .keys = {key("Space")}},
      {.frame = 700, .kind = E::Down, .keys = {key("LeftCtrl"), key("RightAlt"), key("Delete")}},
      {.frame = 700, .kind = E::Up, .keys = {key("RightShift")}},
      {.frame = 701, .kind = E::Text, .text = "A \"quoted\" \\ line\n\tend\b\x1b"},
      {.frame = 800, .kind = E::Move, .x = -5, .y = 199},
      {.frame = 800, .kind = E::Buttons, .buttons = 0},
      {.frame = 801, .kind = E::Buttons, .buttons = 7},
      {.frame = 802, .kind = E::Check, .screenCrc = 0x7dc291ab, .dacCrc = 0x0000cf88},
      {.frame = 803, .kind = E::Jump, .ticks = 35245000},
  };
  std::string text = host::writeInputScript(s);
  // Pins the writer's one spelling: LeftCtrl becomes plain Ctrl while right-hand modifiers keep
  // their side, and checksums are padded to eight lower-case digits.
  EXPECT_EQ(text,
            "vgademo-input 1 program hello toolkit 1.0.0\n"
            "0 press Space\n"
            "700 down Ctrl+RightAlt+Delete\n"
            "700 up RightShift\n"
            "701 text \"A \\\"quoted\\\" \\\\ line\\n\\tend\\b\\e\"\n"
            "800 move -5 199\n"
            "800 buttons none\n"
            "801 buttons left right middle\n"
            "802 check 7dc291ab 0000cf88\n"
            "803 jump 35245000\n");
  std::string error;
  auto back = host::parseInputScript(text, error);
  ASSERT_TRUE(back) << error;
  // Compares the whole script, so a field that an event does not use must also come back with its
  // default value.
  EXPECT_EQ(*back, s);
  // Blanks, tabs, CRLF, comments and other spellings read the same.
  auto loose = host::parseInputScript(
      "vgademo-input  1 program hello\ttoolkit 1.0.0\r\n  # note\r\n\r\n0   press\tSpace\r\n"
      "700 down LeftCtrl+RightAlt+Delete\n700 up RightShift\n701 text   \"A \\\"quoted\\\" \\\\ line\\n\\tend\\b\\e\"  \n"
      "800 move -5 199\n800 buttons none\n801 buttons middle left right\n802 check 7DC291AB 0000CF88\n803 jump 35245000",
      error);
  ASSERT_TRUE(loose) << error;
  // Ctrl and LeftCtrl name the same key, buttons may come in any order, hex digits in either case,
  // and the last line needs no newline.
  EXPECT_EQ(*loose, s);
}

TEST(InputScript, PressAndComboHoldTheirKeysForOneFrame) {
  using A = std::vector<host::InputAction>;
  // A press on frame 10 is released on frame 11. Modifiers go down before their key and come up
  // after it, so the key is never held without them.
  host::InputSchedule got = expand("10 press Ctrl+c\n10 down Left\n11 up Left\n20 down Shift+F1\n21 up Shift+F1\n");
  host::InputSchedule want = {
      {10, A{make("LeftCtrl"), make("c"), make("Left")}},
      {11, A{brk("c"), brk("LeftCtrl"), brk("Left")}},
      {20, A{make("LeftShift"), make("F1")}},
      {21, A{brk("F1"), brk("LeftShift")}},
  };
  EXPECT_EQ(got, want);
  // A down without an up is typematic repeat: the makes go through as given.
  EXPECT_EQ(expand("5 down a\n6 down a\n"), (host::InputSchedule{{5, A{make("a")}}, {6, A{make("a")}}}));
}

TEST(InputScript, TextTypesOneCharacterAFrameWithShiftAsTheLayoutNeeds) {
  using A = std::vector<host::InputAction>;
  // "Hi!\n" from frame 100, and a press in the middle of it.
  host::InputSchedule got = expand("100 text \"Hi!\\n\"\n101 press x\n");
  // Each character is released on the frame where the next one goes down, with the breaks first:
  // on 101 h and Shift come up before i goes down, or i would be typed as a capital. The press of
  // x comes later in the file, so its actions follow those of the text within a frame.
  host::InputSchedule want = {
      {100, A{make("LeftShift"), make("h")}},
      {101, A{brk("h"), brk("LeftShift"), make("i"), make("x")}},
      {102, A{brk("i"), make("LeftShift"), make("1"), brk("x")}},
      {103, A{brk("1"), brk("LeftShift"), make("Enter")}},
      {104, A{brk("Enter")}},
  };
  EXPECT_EQ(got, want);
}

namespace {

// The PC as the tests see it: every action in order; makes enter the
// buffer until it holds `room` words.
struct Recorder : host::InputTarget {
  std::vector<std::string> log;
  int room = 100;
  // The make is logged before the room is tested, so a refused key still shows in the log. With
  // room at 1 the first call returns true and the second false.
  bool keyMake(int scan, bool e) override {
    log.push_back("make " + std::to_string(scan) + (e ? "e" : ""));
    return room-- > 0;
  }
  void keyBreak(int scan, bool e) override { log.push_back("break " + std::to_string(scan) + (e ? "e" : "")); }
  void mouseMoveTo(int x, int y) override { log.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
  void mouseButtons(unsigned b) override { log.push_back("buttons " + std::to_string(b)); }
  void jumpTime(std::int64_t t) override { log.push_back("jump " + std::to_string(t)); }
};

}  // namespace

TEST(InputScript, ApplyGivesTheFramesActionsAndCountsTheWordsThatEntered) {
  host::InputSchedule s = expand("3 down Up\n3 move 320 -1\n3 buttons left middle\n3 jump 99\n3 down a\n4 up Up\n");
  Recorder pc;
  pc.room = 1;  // the second make finds the buffer full
  // Nothing is scheduled for frame 2, so the PC must not be touched.
  EXPECT_EQ(host::applyInput(s, 2, pc), 0);
  EXPECT_TRUE(pc.log.empty());
  // Frame 3 has two makes, Up and a, but the buffer has room for one word, so the count is 1
  // although both reach the PC.
  EXPECT_EQ(host::applyInput(s, 3, pc), 1);
  // A break puts no word in the buffer and so does not count.
  EXPECT_EQ(host::applyInput(s, 4, pc), 0);
  // Keys, mouse and time jumps of one frame stay in file order. Left and middle together give the
  // mask 5, which leaves 2 for right.
  EXPECT_EQ(pc.log, (std::vector<std::string>{"make 72e", "move 320,-1", "buttons 5", "jump 99", "make 30", "break 72e"}));
}

TEST(InputScript, ChecksAreKeptByFrame) {
  std::string error;
  auto s = host::parseInputScript(kHeader + "4 check 00000001 00000002\n9 check ffffffff 0000000a\n", error);
  ASSERT_TRUE(s) << error;
  // The pair holds the screen's checksum first, then the DAC's, both read as hex: 0000000a is 10.
  EXPECT_EQ(host::checksOf(s->events),
            (host::FrameChecks{{4, {1u, 2u}}, {9, {0xffffffffu, 10u}}}));
  // Checks are no input for the PC, so a script of nothing else expands to an empty schedule.
  EXPECT_TRUE(host::expandInput(s->events).empty());
}
