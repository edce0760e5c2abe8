// The keyboard: the BIOS buffer (15 words in order), the BIOS's
// translation of scan codes into words in every shift state, int 16h's
// standard and enhanced services, getch's 0-then-scan-code, the shift
// flags, the controller's port 60h and the program's own int 9 handler,
// held keys, and the pacing of polling loops.
#include <gtest/gtest.h>

#include <vector>

#include "pc/front_end.h"
#include "support/frame_counter.h"
#include "support/recorder.h"

using namespace pc;
using testing_support::Recorder;

TEST(Keyboard, BufferHoldsFifteenKeysInOrder) {
  boot(Clock::Virtual);
  for (int k = 0; k < 15; ++k) EXPECT_TRUE(pushKey('a' + k));
  EXPECT_FALSE(pushKey('z'));  // lost, as the BIOS loses it
  EXPECT_EQ(keysWaiting(), 15);
  // getch waits for ever on an empty buffer: each read is made only while
  // a key is known to wait, so that a buffer that loses keys fails here.
  for (int k = 0; k < 15; ++k) {
    ASSERT_EQ(keysWaiting(), 15 - k);
    EXPECT_EQ(getch(), 'a' + k);
  }
  EXPECT_EQ(keysWaiting(), 0);
  EXPECT_TRUE(pushKey('q'));
  ASSERT_EQ(keysWaiting(), 1);
  EXPECT_EQ(getch(), 'q');
}

TEST(Keyboard, KbhitWaitsForNextFrameWhenNothingHappened) {
  testing_support::FrameCounter sink;
  boot(Clock::Virtual, &sink);
  int10(0x13);
  EXPECT_FALSE(kbhit());  // the first call has nothing to wait for
  EXPECT_EQ(sink.frames, 0u);
  EXPECT_FALSE(kbhit());  // an unpaced loop: waits for frame 0
  EXPECT_EQ(sink.frames, 1u);
  EXPECT_EQ(now(), 412 * kLineTicks);
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(sink.frames, 2u);
  EXPECT_EQ(now(), 412 * kLineTicks + kFrameTicks);
  // A retrace wait between the calls: no further wait.
  waitPort(0x3DA, 0x08, 0x00);
  waitPort(0x3DA, 0x08, 0x08);
  Ticks t = now();
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(now(), t);
  // A waiting key is reported at once, and draining the buffer does not wait.
  pushKey(' ');
  pushKey(' ');
  EXPECT_TRUE(kbhit());
  getch();
  EXPECT_TRUE(kbhit());
  getch();
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(now(), t);
  EXPECT_FALSE(kbhit());  // but polling an empty buffer again does
  Ticks nextRetrace = 412 * kLineTicks + ((t - 412 * kLineTicks) / kFrameTicks + 1) * kFrameTicks;
  EXPECT_EQ(now(), nextRetrace);
}

TEST(Keyboard, GetchWaitsForAKeyPressedAtAFrameStart) {
  Recorder rec;
  rec.keysAt[3] = 1;
  boot(Clock::Virtual, &rec);
  int10(0x13);
  EXPECT_EQ(getch(), ' ');
  EXPECT_EQ(rec.frames.size(), 3u);  // entered just after frame 2 was handed over
}

namespace {

struct Key {
  int scan;
  bool extended = false;
};
constexpr Key kLShift{0x2A}, kRShift{0x36}, kLCtrl{0x1D}, kRCtrl{0x1D, true}, kLAlt{0x38}, kRAlt{0x38, true};
constexpr Key kCaps{0x3A}, kUp{0x48, true};

// int 16h AH=00h (or 10h, enhanced) when its peek sees a word, -2 when
// none waits: the read itself would wait for ever.
int take(bool enhanced = false) { return bioskey(enhanced ? 0x11 : 0x01) ? bioskey(enhanced ? 0x10 : 0x00) : -2; }
// getch when kbhit says a key waits, -2 otherwise.
int next() { return kbhit() ? getch() : -2; }

// Holds the modifiers down, presses and releases `key`, releases the
// modifiers.
void type(std::initializer_list<Key> mods, Key key) {
  for (Key k : mods) keyMake(k.scan, k.extended);
  keyMake(key.scan, key.extended);
  keyBreak(key.scan, key.extended);
  for (Key k : mods) keyBreak(k.scan, k.extended);
}

}  // namespace

TEST(Keyboard, KeysGiveTheBiosWordsOfTheirShiftState) {
  struct Case {
    const char* name;
    std::vector<Key> mods;
    Key key;
    int enhanced;  // int 16h AH=10h
    int standard;  // AH=00h; -1: the key is dropped
  };
  const Case cases[] = {
      {"a", {}, {0x1E}, 0x1E61, 0x1E61},
      {"Shift+a", {kLShift}, {0x1E}, 0x1E41, 0x1E41},
      {"Ctrl+C", {kLCtrl}, {0x2E}, 0x2E03, 0x2E03},
      {"right Ctrl+C", {kRCtrl}, {0x2E}, 0x2E03, 0x2E03},
      {"Alt+a", {kLAlt}, {0x1E}, 0x1E00, 0x1E00},
      {"right Alt+x", {kRAlt}, {0x2D}, 0x2D00, 0x2D00},
      {"Shift+1", {kRShift}, {0x02}, 0x0221, 0x0221},
      {"Ctrl+2", {kLCtrl}, {0x03}, 0x0300, 0x0300},
      {"Alt+1", {kLAlt}, {0x02}, 0x7800, 0x7800},
      {"Enter", {}, {0x1C}, 0x1C0D, 0x1C0D},
      {"Esc", {}, {0x01}, 0x011B, 0x011B},
      {"Backspace", {}, {0x0E}, 0x0E08, 0x0E08},
      {"Tab", {}, {0x0F}, 0x0F09, 0x0F09},
      {"Shift+Tab", {kLShift}, {0x0F}, 0x0F00, 0x0F00},
      {"Alt+Backspace", {kLAlt}, {0x0E}, 0x0E00, -1},
      {"F1", {}, {0x3B}, 0x3B00, 0x3B00},
      {"Shift+F1", {kLShift}, {0x3B}, 0x5400, 0x5400},
      {"Ctrl+F10", {kLCtrl}, {0x44}, 0x6700, 0x6700},
      {"Alt+F1", {kLAlt}, {0x3B}, 0x6800, 0x6800},
      {"F11", {}, {0x57}, 0x8500, -1},
      {"Shift+F12", {kLShift}, {0x58}, 0x8800, -1},
      {"Up", {}, kUp, 0x48E0, 0x4800},
      {"Shift+Up", {kLShift}, kUp, 0x48E0, 0x4800},
      {"Ctrl+Left", {kLCtrl}, {0x4B, true}, 0x73E0, 0x7300},
      {"Ctrl+Up", {kLCtrl}, kUp, 0x8DE0, -1},
      {"Alt+Up", {kLAlt}, kUp, 0x9800, -1},
      {"Delete", {}, {0x53, true}, 0x53E0, 0x5300},
      {"keypad 8, Num Lock on", {}, {0x48}, 0x4838, 0x4838},
      {"Shift+keypad 8", {kLShift}, {0x48}, 0x4800, 0x4800},
      {"Shift+keypad 5, Num Lock on", {kLShift}, {0x4C}, 0x4C00, -1},
      {"keypad Enter", {}, {0x1C, true}, 0xE00D, 0x1C0D},
      {"keypad /", {}, {0x35, true}, 0xE02F, 0x352F},
      {"Alt+keypad Enter", {kLAlt}, {0x1C, true}, 0xA600, -1},
      {"Ctrl+Alt+a: Alt's word", {kLCtrl, kLAlt}, {0x1E}, 0x1E00, 0x1E00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool enhanced : {true, false}) {
      boot(Clock::Virtual);
      for (Key k : c.mods) keyMake(k.scan, k.extended);
      EXPECT_EQ(keyMake(c.key.scan, c.key.extended), true);  // the word entered the buffer
      ASSERT_EQ(keysWaiting(), 1);
      int want = enhanced ? c.enhanced : c.standard;
      // The peek gives the word and leaves it; a dropped word is taken out.
      EXPECT_EQ(bioskey(enhanced ? 0x11 : 0x01), want < 0 ? 0 : want);
      if (want < 0) {
        EXPECT_EQ(keysWaiting(), 0);
        continue;
      }
      EXPECT_EQ(take(enhanced), want);
      EXPECT_EQ(keysWaiting(), 0);
    }
  }
}

TEST(Keyboard, CapsAndNumLockToggleOnTheirMakeOnly) {
  boot(Clock::Virtual);
  EXPECT_EQ(bioskey(2), 0x20);  // Num Lock on after POST
  keyMake(kCaps.scan);
  keyMake(kCaps.scan);  // typematic repeat: no second toggle
  EXPECT_EQ(bioskey(2) & 0x40, 0x40);
  EXPECT_EQ(bioskey(0x12) & 0x4000, 0x4000);  // Caps Lock held
  keyBreak(kCaps.scan);
  EXPECT_EQ(bioskey(0x12), 0x60);
  type({}, {0x1E});
  type({kLShift}, {0x1E});
  type({}, {0x45});    // Num Lock off
  type({}, {0x48});    // keypad 8: Up
  type({}, kCaps);     // Caps Lock off again
  EXPECT_EQ(bioskey(2), 0x00);
  type({}, {0x1E});
  type({}, {0x48});
  for (int want : {0x1E41, 0x1E61, 0x4800, 0x1E61, 0x4800}) EXPECT_EQ(take(), want);
}

TEST(Keyboard, ShiftFlagsTellTheSidesApartInTheBiosDataArea) {
  boot(Clock::Virtual);
  struct Case {
    Key key;
    UC at17, at18, at96;
    int high12;  // int 16h AH=12h's high byte
  };
  const Case cases[] = {
      {kRShift, 0x21, 0x00, 0x10, 0x00}, {kLShift, 0x22, 0x00, 0x10, 0x00},
      {kLCtrl, 0x24, 0x01, 0x10, 0x01},  {kRCtrl, 0x24, 0x00, 0x14, 0x04},
      {kLAlt, 0x28, 0x02, 0x10, 0x02},   {kRAlt, 0x28, 0x00, 0x18, 0x08},
      {{0x2A, true}, 0x20, 0x00, 0x10, 0x00},  // E0 2A: the keyboard's own shift, ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.scan * (c.key.extended ? -1 : 1));
    keyMake(c.key.scan, c.key.extended);
    EXPECT_EQ(peekb(0x40, 0x17), c.at17);
    EXPECT_EQ(peekb(0x40, 0x18), c.at18);
    EXPECT_EQ(peekb(0x40, 0x96), c.at96);
    EXPECT_EQ(bioskey(0x12), c.high12 << 8 | c.at17);
    keyBreak(c.key.scan, c.key.extended);
    EXPECT_EQ(bioskey(0x12), 0x0020);
    EXPECT_EQ(peekb(0x40, 0x96), 0x10);
  }
  // Both Ctrl keys down, one up: Ctrl is still down.
  keyMake(kLCtrl.scan);
  keyMake(kRCtrl.scan, true);
  keyBreak(kLCtrl.scan);
  EXPECT_EQ(bioskey(2), 0x24);
  keyBreak(kRCtrl.scan, true);
  // Insert toggles its flag; keypad 0 with Num Lock on is a digit.
  type({}, {0x52, true});
  EXPECT_EQ(bioskey(2), 0xA0);
  type({}, {0x52});
  EXPECT_EQ(bioskey(2), 0xA0);
  EXPECT_EQ(take(true), 0x52E0);
  EXPECT_EQ(take(true), 0x5230);
}

TEST(Keyboard, GetchGivesZeroThenTheScanCodeForKeysWithoutACharacter) {
  boot(Clock::Virtual);
  type({}, kUp);
  type({kLCtrl}, {0x2E});
  type({kLShift}, {0x3B});
  type({kLAlt}, {0x2D});
  type({}, {0x57});       // F11: not for the standard services, dropped
  type({}, {0x1C, true}); // keypad Enter
  type({}, {0x01});
  type({}, {0x0E});
  type({}, {0x0F});
  const int want[] = {0, 72, 3, 0, 84, 0, 0x2D, 13, 27, 8, 9};
  for (int w : want) EXPECT_EQ(next(), w);  // kbhit sees the scan code after a 0 waiting too
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(keysWaiting(), 0);
}

TEST(Keyboard, FifteenWordsFitAndTheSixteenthKeyIsLost) {
  boot(Clock::Virtual);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(keyMake(0x10 + i % 10)) << i;  // q..p
  EXPECT_FALSE(keyMake(0x2C));  // z: lost
  EXPECT_EQ(keysWaiting(), 15);
  // The ring as the BIOS keeps it at 0040:001Eh, head and tail offsets.
  EXPECT_EQ(peekb(0x40, 0x1A), 0x1E);
  EXPECT_EQ(peekb(0x40, 0x1C), 0x1E + 2 * 15);
  EXPECT_EQ(peekb(0x40, 0x1F), 0x10);  // the first word's scan code
  EXPECT_EQ(peekb(0x40, 0x1E), 'q');
  for (int i = 0; i < 15; ++i) ASSERT_EQ(take(), 0x1000 + 0x100 * (i % 10) + "qwertyuiop"[i % 10]);
  EXPECT_TRUE(keyMake(0x2C));
  EXPECT_EQ(peekb(0x40, 0x1A), 0x1E + 2 * 15);  // the ring goes round
  EXPECT_EQ(take(), 0x2C7A);
}

TEST(Keyboard, PushKeyStoresTheWordOfTheKeyThatTypesTheCharacter) {
  boot(Clock::Virtual);
  const std::pair<int, int> cases[] = {{' ', 0x3920}, {'a', 0x1E61}, {'A', 0x1E41}, {'!', 0x0221},
                                       {'5', 0x0635}, {13, 0x1C0D},  {27, 0x011B},  {3, 0x2E03},
                                       {0xC8, 0x00C8}};
  for (auto [code, word] : cases) {
    ASSERT_TRUE(pushKey(code));
    EXPECT_EQ(take(), word) << code;
  }
  EXPECT_FALSE(pushKey(-1));
  EXPECT_FALSE(pushKey(256));
  ASSERT_TRUE(pushKey(0));  // no key of its own: the word 0000h
  EXPECT_EQ(bioskey(1), -1);
  EXPECT_EQ(next(), 0);
  EXPECT_EQ(next(), 0);
}

namespace {

struct Seen {
  UC byte;
  std::uint64_t frames;
};
std::vector<Seen> seen;
InterruptHandler oldVector = nullptr;

void chaining() {
  seen.push_back({inp(0x60), frames()});
  oldVector();
}
void acknowledging() {
  seen.push_back({inp(0x60), frames()});
  outp(0x20, 0x20);
}
void forgetful() { seen.push_back({inp(0x60), frames()}); }

// Presses and releases keys at chosen frame starts, as a front end does.
struct KeysAt : Sink {
  std::vector<std::pair<std::uint64_t, std::vector<std::pair<Key, bool>>>> at;
  void frame(const Frame& f) override {
    for (auto& [n, keys] : at)
      if (n == f.number)
        for (auto [k, make] : keys) make ? (void)keyMake(k.scan, k.extended) : keyBreak(k.scan, k.extended);
  }
};

}  // namespace

TEST(Keyboard, AProgramsHandlerSeesEachScanCodeByteAtItsFrameAndMayChain) {
  KeysAt sink;
  sink.at = {{2, {{kUp, true}}}, {4, {{kUp, false}, {{0x1E}, true}}}};
  boot(Clock::Virtual, &sink);
  ASSERT_NE(getvect(9), nullptr);  // the BIOS's
  EXPECT_EQ(getvect(8), nullptr);
  seen.clear();
  oldVector = getvect(9);
  setvect(9, chaining);
  EXPECT_EQ(getvect(9), chaining);
  int10(0x13);
  for (int i = 0; i < 6; ++i) waitPort(0x3DA, 0x08, 0x08), waitPort(0x3DA, 0x08, 0x00);
  // Frame 2's hand-over (frames() is 3 from it on): E0 48; frame 4's: E0 C8, 1E.
  const std::vector<std::pair<int, int>> want = {{0xE0, 3}, {0x48, 3}, {0xE0, 5}, {0xC8, 5}, {0x1E, 5}};
  ASSERT_EQ(seen.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(seen[i].byte, want[i].first) << i;
    EXPECT_EQ(seen[i].frames, std::uint64_t(want[i].second)) << i;
  }
  EXPECT_EQ(inp(0x60), 0x1E);  // port 60h keeps the last byte
  // The BIOS, chained to, translated them.
  EXPECT_EQ(take(true), 0x48E0);
  EXPECT_EQ(take(true), 0x1E61);
  setvect(9, nullptr);
  EXPECT_NE(getvect(9), chaining);
}

TEST(Keyboard, AHandlerThatDoesNotChainKeepsKeysFromTheBiosAndMustAcknowledge) {
  boot(Clock::Virtual);
  InterruptHandler bios = getvect(9);
  seen.clear();
  setvect(9, acknowledging);
  EXPECT_FALSE(keyMake(0x11));
  keyBreak(0x11);
  EXPECT_EQ(keysWaiting(), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].byte, 0x91);
  // A handler that never acknowledges gets the first byte only; the
  // controller still holds the latest at port 60h.
  seen.clear();
  setvect(9, forgetful);
  keyMake(0x1F);
  keyMake(0x20);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(inp(0x60), 0x20);
  outp(0x20, 0x20);
  setvect(9, bios);
  EXPECT_TRUE(keyMake(0x21));
  EXPECT_EQ(take(), 0x2166);
}

TEST(Keyboard, HeldKeysAreKnownByPositionAndReleaseKeysLetsThemAllGo) {
  boot(Clock::Virtual);
  seen.clear();
  oldVector = getvect(9);
  keyMake(0x11);              // W
  keyMake(kUp.scan, true);
  keyMake(kLShift.scan);
  keyMake(0x11);              // repeat
  EXPECT_EQ(keyDown(0x11), 1);
  EXPECT_EQ(keyDown(0xE048), 1);
  EXPECT_EQ(keyDown(0x48), 0);   // keypad 8 is another key
  EXPECT_EQ(keyDown(0x1E), 0);
  for (UI bad : {UI(0x0091), UI(0xE1048), UI(0x1011), UI(0xFFFF)}) EXPECT_EQ(keyDown(bad), 0) << bad;
  setvect(9, chaining);
  releaseKeys();
  const std::vector<UC> breaks = {0x91, 0xAA, 0xE0, 0xC8};  // by position: plain keys, then grey
  ASSERT_EQ(seen.size(), breaks.size());
  for (std::size_t i = 0; i < breaks.size(); ++i) EXPECT_EQ(seen[i].byte, breaks[i]) << i;
  for (UI k : {UI(0x11), UI(0xE048), UI(0x2A)}) EXPECT_EQ(keyDown(k), 0);
  EXPECT_EQ(bioskey(2), 0x20);
  seen.clear();
  releaseKeys();  // nothing held: nothing sent
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(keysWaiting(), 3);  // W twice and Up; the breaks add none
}

// Every keyboard poll of a loop that does nothing else reaches the next
// frame: the int 16h peeks wait as kbhit does, the flags and port 60h
// cost a bus cycle.
TEST(Keyboard, PollingLoopsReachTheNextFrame) {
  const testing_support::Poll polls[] = {
      {"kbhit", [] { return kbhit(); }},
      {"int 16h AH=01h", [] { return bioskey(1); }},
      {"int 16h AH=11h", [] { return bioskey(0x11); }},
      {"int 16h AH=02h", [] { return bioskey(2) & 0x01; }},
      {"int 16h AH=12h", [] { return bioskey(0x12) & 0x0100; }},
      {"port 60h", [] { return inp(0x60) & 0x80; }},
      {"keyDown", [] { return keyDown(0x11); }},
  };
  testing_support::expectPollingReachesFrames(polls);

}
