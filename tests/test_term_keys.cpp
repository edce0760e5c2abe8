// The terminal's keys and mouse: bytes to named key events and mouse
// reports, key events to the make and break codes the keyboard controller
// sees, and the mouse's cells to picture pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/term/term_keys.h"

namespace {

using namespace host::term;

// An event as the tables below spell it: "Shift+Ctrl+Alt+Up", with " repeat"
// or " up" after it; "mouse COL,ROW BUTTONS"; "focus lost".
std::string spell(const TermInput& in) {
  if (in.kind == TermInput::Kind::FocusLost) return "focus lost";
  if (in.kind == TermInput::Kind::Mouse)
    return "mouse " + std::to_string(in.mouse.col) + "," + std::to_string(in.mouse.row) + " " +
           std::to_string(in.mouse.buttons);
  const KeyEvent& k = in.key;
  std::string s;
  if (k.mods & kShift) s += "Shift+";
  if (k.mods & kCtrl) s += "Ctrl+";
  if (k.mods & kAlt) s += "Alt+";
  s += k.name;
  if (k.action == KeyAction::Repeat) s += " repeat";
  if (k.action == KeyAction::Release) s += " up";
  return s;
}

std::vector<std::string> decode(KeyDecoder& d, const std::vector<std::string>& reads) {
  std::vector<std::string> got;
  for (const std::string& r : reads)
    for (const TermInput& in : d.feed(r.data(), r.size())) got.push_back(spell(in));
  return got;
}

TEST(TermKeys, TerminalSequencesBecomeNamedKeysWithModifiers) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> events;
  } cases[] = {
      {{"aZ~ 1!"}, {"a", "Shift+z", "Shift+`", "Space", "1", "Shift+1"}},
      {{"\r\t\x7f\x08"}, {"Enter", "Tab", "Backspace", "Backspace"}},
      {{"\x1b"}, {"Escape"}},
      {{"\x1b\x1b"}, {"Escape", "Escape"}},
      {{"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F"}, {"Up", "Down", "Right", "Left", "Home", "End"}},
      {{"\x1bOA\x1bOD\x1bOH\x1bOF\x1bOP\x1bOQ\x1bOR\x1bOS"}, {"Up", "Left", "Home", "End", "F1", "F2", "F3", "F4"}},
      {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[7~\x1b[4~\x1b[8~"},
       {"Insert", "Delete", "PageUp", "PageDown", "Home", "Home", "End", "End"}},
      {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
       {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"}},
      {{"\x1b[1;2A\x1b[1;3A\x1b[1;4A\x1b[1;5A\x1b[1;6A\x1b[1;7A\x1b[1;8A"},
       {"Shift+Up", "Alt+Up", "Shift+Alt+Up", "Ctrl+Up", "Shift+Ctrl+Up", "Ctrl+Alt+Up", "Shift+Ctrl+Alt+Up"}},
      {{"\x1b[3;5~\x1b[1;2P\x1b[15;3~\x1bO5C"}, {"Ctrl+Delete", "Shift+F1", "Alt+F5", "Ctrl+Right"}},
      {{"\x1b[", "1;5", "D"}, {"Ctrl+Left"}},  // a sequence split over reads
      {{"\x1b" "a\x1b" "A\x1b\x01\x1b\r"}, {"Alt+a", "Shift+Alt+a", "Ctrl+Alt+a", "Alt+Enter"}},
      // ESC ESC before a sequence: Alt with it; an ESC ESC that ends a read is two Escs.
      {{"\x1b\x1b[A\x1b\x1bOP\x1b\x1b", "\x1b[B"}, {"Alt+Up", "Alt+F1", "Escape", "Escape", "Down"}},
      {{std::string("\x01\x1a\n\x00\x1f", 5)}, {"Ctrl+a", "Ctrl+z", "Ctrl+j", "Ctrl+Space", "Ctrl+-"}},
      {{"\x03"}, {"Interrupt"}},
      {{"\xc3\xa9x\xe2\x82\xac\x1b\xc3\xa9"}, {"x"}},  // no US key types é or €
      // The keyboard protocol: code;mods:event u, and the legacy forms with :event.
      {{"\x1b[97u\x1b[97;1:2u\x1b[97;1:3u\x1b[97;2u\x1b[49;2u"}, {"a", "a repeat", "a up", "Shift+a", "Shift+1"}},
      {{"\x1b[57441u\x1b[57441;2:3u\x1b[57442;5u\x1b[57449;3:3u"},
       {"LeftShift", "Shift+LeftShift up", "Ctrl+LeftCtrl", "Alt+RightAlt up"}},
      {{"\x1b[13u\x1b[27u\x1b[9u\x1b[127u\x1b[32u"}, {"Enter", "Escape", "Tab", "Backspace", "Space"}},
      {{"\x1b[1;5:3A\x1b[3;1:2~\x1b[1;1:3P\x1b[13;1:3~"}, {"Ctrl+Up up", "Delete repeat", "F1 up", "F3 up"}},
      {{"\x1b[99;5u\x1b[99;5:2u\x1b[99;5:3u"}, {"Interrupt", "Interrupt"}},  // its release is no key
      {{"\x1b[27;5;105~"}, {"Ctrl+i"}},  // xterm's other keys
      // Replies and keys without a PC key are dropped.
      {{"\x1b[?11u\x1b[?62;22c\x1b[E\x1b[99~\x1b[57399u\x1b[I"}, {}},
      // SGR mouse: press, drag, release, motion with none held, right, wheel.
      {{"\x1b[<0;10;5M\x1b[<32;12;6M\x1b[<0;12;6m\x1b[<35;1;1M\x1b[<2;3;4M\x1b[<1;3;4M\x1b[<2;3;4m\x1b[<64;7;7M"},
       {"mouse 9,4 1", "mouse 11,5 1", "mouse 11,5 0", "mouse 0,0 0", "mouse 2,3 2", "mouse 2,3 6", "mouse 2,3 4",
        "mouse 6,6 4"}},
      {{"\x1b[<0;0;5M\x1b[<0;5M"}, {}},  // no cell 0, a field missing
      {{"\x1b[O"}, {"focus lost"}},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    EXPECT_EQ(decode(d, c.reads), c.events) << c.reads[0];
  }
}

TEST(TermKeys, ASequenceLongerThanAnyKeyIsDroppedAtItsEnd) {
  KeyDecoder d;
  std::string longOne = "\x1b[" + std::string(5000, '1') + "A";
  EXPECT_EQ(decode(d, {longOne, "q"}), std::vector<std::string>{"q"});
  // Not a sequence after all: a byte that can be neither parameter nor end.
  EXPECT_EQ(decode(d, {"\x1b[1\xc3q"}), std::vector<std::string>{"q"});
}

TEST(TermKeys, ReleasesAreExpectedOnlyWhereTheTerminalSaysItSendsThem) {
  auto reported = [](const std::string& bytes) {
    KeyDecoder d;
    auto in = d.feed(bytes.data(), bytes.size());
    EXPECT_EQ(in.size(), 1u) << bytes;
    return !in.empty() && in.back().key.releaseReported;
  };
  EXPECT_FALSE(reported("\x1b[A"));
  EXPECT_FALSE(reported("a"));
  EXPECT_FALSE(reported("\x1b[?1u\x1b[A"));    // the protocol without event types
  EXPECT_TRUE(reported("\x1b[?11u\x1b[A"));    // the answer to the query
  // A key sent as its character gets no release even then (the protocol
  // sends releases only of keys it sends as sequences).
  EXPECT_FALSE(reported("\x1b[?11u" "a"));
  EXPECT_TRUE(reported("\x1b[1;1:1A"));        // an event type says it too
  EXPECT_FALSE(reported("\x1b[97;5u"));        // a CSI u without them (tmux's extended keys)
}

TEST(TermKeys, EveryPrintableCharacterIsAUsKeyWithItsScanCode) {
  std::vector<int> scans;
  for (int c = 0x20; c <= 0x7E; ++c) {
    CharKey k = usKeyForChar(char(c));
    ASSERT_FALSE(k.name.empty()) << char(c);
    EXPECT_EQ(usCharForKey(k.name, k.shift), char(c)) << char(c);
    auto code = scanCodeFor(k.name);
    ASSERT_TRUE(code.has_value()) << char(c);
    EXPECT_FALSE(code->extended);
    if (!k.shift) scans.push_back(code->scan);
  }
  std::sort(scans.begin(), scans.end());
  EXPECT_EQ(std::adjacent_find(scans.begin(), scans.end()), scans.end()) << "two keys share a scan code";
  EXPECT_EQ(usKeyForChar('\x7f').name, "");
  EXPECT_EQ(usKeyForChar(char(0xE9)).name, "");

  struct Named {
    std::string_view name;
    ScanCode code;
  } named[] = {
      {key::kEscape, {0x01}}, {key::kBackspace, {0x0E}}, {key::kTab, {0x0F}}, {key::kEnter, {0x1C}},
      {key::kLeftCtrl, {0x1D}}, {key::kLeftShift, {0x2A}}, {key::kLeftAlt, {0x38}}, {key::kF1, {0x3B}},
      {key::kF10, {0x44}}, {key::kF11, {0x57}}, {key::kF12, {0x58}}, {key::kHome, {0x47, true}},
      {key::kUp, {0x48, true}}, {key::kPageUp, {0x49, true}}, {key::kLeft, {0x4B, true}},
      {key::kRight, {0x4D, true}}, {key::kEnd, {0x4F, true}}, {key::kDown, {0x50, true}},
      {key::kPageDown, {0x51, true}}, {key::kInsert, {0x52, true}}, {key::kDelete, {0x53, true}},
      {key::kRightCtrl, {0x1D, true}}, {key::kRightAlt, {0x38, true}},
  };
  for (const Named& n : named) EXPECT_EQ(scanCodeFor(n.name), n.code) << n.name;
  EXPECT_FALSE(scanCodeFor(key::kInterrupt).has_value());
}

// Steps as "+2A" (make) and "-E048" (break of an E0h key).
std::string spell(const std::vector<ScanStep>& steps) {
  std::string s;
  for (const ScanStep& st : steps) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%c%s%02X", s.empty() ? "" : " ", st.make ? '+' : '-',
                  st.code.extended ? "E0" : "", st.code.scan);
    s += b;
  }
  return s;
}

// A script of key events (as the decoder reads them from `bytes`) and
// frames ('|'), and the steps after each part.
struct Script {
  const char* what;
  std::vector<std::string> parts;  // bytes, or "|" for a frame
  std::vector<std::string> steps;  // after each part
};

TEST(TermKeys, HeldKeysMakeAndBreakWithTheirModifiers) {
  const std::string eightFrames = "||||||||";
  Script scripts[] = {
      {"a press the terminal does not release: broken after the hold",
       {"A", "|||||||", "|", "|"},
       {"+2A +1E", "", "-1E -2A", ""}},
      {"typematic repeat as the terminal sends it keeps it down",
       {"a", "||||", "a", "|||||||", "|"},
       {"+1E", "", "+1E", "", "-1E"}},
      {"the same key with other modifiers is another press",
       {"a", "A"},
       {"+1E", "-1E +2A +1E"}},
      {"two shifted keys share the Shift they made",
       {"A", "||||", "B", "||||", "||||"},
       {"+2A +1E", "", "+30", "-1E", "-30 -2A"}},
      {"Ctrl and Alt around an extended key",
       {"\x1b[1;7A", eightFrames},
       {"+1D +38 +E048", "-E048 -1D -38"}},
      {"the protocol: the modifier keys as the terminal sends them, no break made up",
       {"\x1b[?11u\x1b[57441u", "\x1b[97;2u", eightFrames, "\x1b[97;2:2u", "\x1b[97;2:3u\x1b[57441;2:3u"},
       {"+2A", "+1E", "", "+1E", "-1E -2A"}},
      {"the protocol: a modifier it does not send as a key is made around the key",
       {"\x1b[?11u\x1b[1;5A", eightFrames, "\x1b[1;5:3A"},
       {"+1D +E048", "", "-E048 -1D"}},
      {"a release of a key not down, and keys of no PC key, give nothing",
       {"\x1b[98;1:3u", "\x03\xc3\xa9"},
       {"", ""}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.what);
    KeyDecoder d;
    HeldKeys held;
    ASSERT_EQ(s.parts.size(), s.steps.size());
    for (std::size_t i = 0; i < s.parts.size(); ++i) {
      std::vector<ScanStep> steps;
      if (s.parts[i][0] == '|') {
        for (char c : s.parts[i]) {
          (void)c;
          held.frame(steps);
        }
      } else {
        for (const TermInput& in : d.feed(s.parts[i].data(), s.parts[i].size()))
          if (in.kind == TermInput::Kind::Key) held.feed(in.key, steps);
      }
      EXPECT_EQ(spell(steps), s.steps[i]) << "after part " << i;
    }
  }
  // Forgotten keys are broken by no one later (the PC released them all).
  HeldKeys held;
  std::vector<ScanStep> steps;
  held.feed({key::kUp, kShift}, steps);
  held.forget();
  steps.clear();
  for (int f = 0; f < 2 * HeldKeys::kHoldFrames; ++f) held.frame(steps);
  EXPECT_EQ(spell(steps), "");
  held.feed({"a", kShift}, steps);
  EXPECT_EQ(spell(steps), "+2A +1E") << "Shift was forgotten too";
}

TEST(TermMouse, CellsBecomeThePicturePixelsAtTheirMiddle) {
  CellLayout l = fitPicture(Geometry{80, 25});
  ASSERT_EQ(l.left, 6);
  ASSERT_EQ(l.width, 67);
  ASSERT_EQ(l.height, 25);
  EXPECT_EQ(picturePoint(l, 6, 0), (Point{2, 4, true}));
  EXPECT_EQ(picturePoint(l, 72, 24), (Point{317, 196, true}));
  EXPECT_EQ(picturePoint(l, 39, 12), (Point{160, 100, true}));
  // Outside the picture: outside its range, for the driver to clamp.
  EXPECT_EQ(picturePoint(l, 5, 0), (Point{-3, 4, true}));
  EXPECT_EQ(picturePoint(l, 79, 24).x, 351);
  CellLayout tiny = fitPicture(Geometry{10, 4});
  ASSERT_TRUE(tiny.tooSmall);
  EXPECT_FALSE(picturePoint(tiny, 3, 2).valid);
}

}  // namespace
