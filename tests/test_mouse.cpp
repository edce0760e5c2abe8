// The mouse driver, int 33h: its functions at their edges (ranges, clamping,
// steps of 2, counts cleared by their reads), the cursor it draws into video
// memory (clipped at every edge, its background restored exactly), the
// show/hide flag, and the PC time its calls take.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/mouse.h"
#include "support/frame_counter.h"

using namespace pc;

namespace {

MouseRegs call(UI ax, UI bx = 0, UI cx = 0, UI dx = 0) {
  MouseRegs r{ax, bx, cx, dx};
  int33(r);
  return r;
}

struct Pos {
  int x, y;
  bool operator==(const Pos&) const = default;
};
Pos position() {
  MouseRegs r = call(0x03);
  return {SI(r.cx), SI(r.dx)};
}

void bootMode13() {
  boot(Clock::Virtual);
  int10(0x13);
  call(0x00);
}

// The arrow as it should look on the screen: 'X' black (00h), 'o' white
// (0Fh), '.' the screen as it was. Its tip is the hot spot.
constexpr const char* kArrowPicture[kCursorSize] = {
    "X...............", "XX..............", "XoX.............", "XooX............",
    "XoooX...........", "XooooX..........", "XoooooX.........", "XooooooX........",
    "XoooooooX.......", "XooooooooX......", "XoooooXXXXX.....", "XooXooX.........",
    "XoX.XooX........", "XX..XooX........", ".....XooX.......", ".....XXXX.......",
};

UC background(int i) { return UC(i * 7 + 3); }

std::vector<UC> fillBackground() {
  std::vector<UC> bg(kScreenBytes);
  for (int i = 0; i < kScreenBytes; ++i) bg[i] = background(i);
  std::memcpy(video(), bg.data(), kScreenBytes);
  return bg;
}

// The screen expected with the cursor's tip at screen pixel (sx, sy).
std::vector<UC> withArrowAt(const std::vector<UC>& bg, int sx, int sy) {
  std::vector<UC> s = bg;
  for (int r = 0; r < kCursorSize; ++r) {
    for (int c = 0; c < kCursorSize; ++c) {
      int x = sx + c, y = sy + r;
      if (x < 0 || x >= kScreenW || y < 0 || y >= kScreenH) continue;
      char p = kArrowPicture[r][c];
      if (p != '.') s[x + kScreenW * y] = p == 'X' ? 0x00 : 0x0F;
    }
  }
  return s;
}

bool screenIs(const std::vector<UC>& want) { return std::memcmp(video(), want.data(), kScreenBytes) == 0; }

}  // namespace

TEST(Mouse, ResetReportsTheDriverAndRestoresItsDefaults) {
  boot(Clock::Virtual);
  int10(0x13);
  mouseMoveTo(3, 4);
  mouseButtons(1);
  mouseButtons(0);
  EXPECT_FALSE(mouseInUse());  // the host's events are not the program's calls
  MouseRegs r = call(0x00);
  EXPECT_TRUE(mouseInUse());
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 3);
  EXPECT_EQ(position(), (Pos{320, 100}));  // the power-on state is the reset's
  // Change everything a reset puts back.
  call(0x07, 0, 100, 200);
  call(0x08, 0, 50, 60);
  mouseMoveTo(10, 10);
  mouseMoveTo(20, 20);
  mouseButtons(1);
  call(0x01);
  ASSERT_TRUE(mouseCursorShown());
  std::vector<UC> clear(kScreenBytes, 0);
  ASSERT_FALSE(screenIs(clear));
  call(0x00);
  EXPECT_TRUE(mouseInUse());
  EXPECT_FALSE(mouseCursorShown());
  EXPECT_TRUE(screenIs(clear));  // hidden, its background put back
  EXPECT_EQ(position(), (Pos{320, 100}));
  EXPECT_EQ(call(0x03).bx, 1);  // the held button is still held
  EXPECT_EQ(call(0x05, 0).bx, 0);
  MouseRegs mickeys = call(0x0B);
  EXPECT_EQ(mickeys.cx, 0);
  EXPECT_EQ(mickeys.dx, 0);
  mouseMoveTo(400, 300);  // the full ranges again
  EXPECT_EQ(position(), (Pos{638, 199}));
}

TEST(Mouse, PositionFollowsTheHostInStepsOfTwoClampedToTheRange) {
  bootMode13();
  struct Case {
    int hostX, hostY;
    Pos want;
  };
  for (const Case& c : std::vector<Case>{{0, 0, {0, 0}},
                                         {1, 1, {2, 1}},
                                         {160, 100, {320, 100}},
                                         {319, 199, {638, 199}},
                                         {-5, -7, {0, 0}},
                                         {320, 200, {638, 199}},
                                         {1000000, -1000000, {638, 0}},
                                         {-1000000, 1000000, {0, 199}}}) {
    mouseMoveTo(c.hostX, c.hostY);
    EXPECT_EQ(position(), c.want) << "host " << c.hostX << "," << c.hostY;
  }
  // Function 04h: odd x read back even, clamped into the default range.
  struct Set {
    UI x, y;
    Pos want;
  };
  for (const Set& c : std::vector<Set>{{101, 51, {100, 51}},
                                       {639, 199, {638, 199}},
                                       {640, 200, {638, 199}},
                                       {0xFFFF, 0x8000, {0, 0}},
                                       {0x7FFF, 0, {638, 0}}}) {
    call(0x04, 0, c.x, c.y);
    EXPECT_EQ(position(), c.want) << "set " << c.x << "," << c.y;
  }
  // A set position holds while the host's pointer stays still, and the
  // pointer's next move takes over.
  mouseMoveTo(30, 40);
  call(0x04, 0, 500, 150);
  mouseMoveTo(30, 40);
  EXPECT_EQ(position(), (Pos{500, 150}));
  mouseMoveTo(31, 40);
  EXPECT_EQ(position(), (Pos{62, 40}));
}

TEST(Mouse, RangesClampThePositionAndAreSwappedWhenReversed) {
  bootMode13();
  call(0x07, 0, 100, 201);
  EXPECT_EQ(position(), (Pos{200, 100}));  // 320 clamped to 201, read as 200
  mouseMoveTo(10, 100);
  EXPECT_EQ(position().x, 100);
  call(0x07, 0, 300, 250);  // reversed: 250..300
  EXPECT_EQ(position().x, 250);
  mouseMoveTo(319, 100);
  EXPECT_EQ(position().x, 300);
  call(0x08, 0, 150, 50);
  EXPECT_EQ(position().y, 100);
  mouseMoveTo(319, 199);
  EXPECT_EQ(position(), (Pos{300, 150}));
  call(0x08, 0, 20, 20);  // a range of one row
  EXPECT_EQ(position().y, 20);
  // Ranges are signed and may reach past the screen.
  call(0x07, 0, UI(-41), 700);
  call(0x04, 0, UI(-41), 0);
  EXPECT_EQ(position().x, -42);  // the steps of 2 round down
  mouseMoveTo(345, 20);
  EXPECT_EQ(position().x, 690);
}

TEST(Mouse, TextModeReportsCharacterCells) {
  boot(Clock::Virtual);  // text mode, 80 by 25 cells of 8 by 8 virtual pixels
  call(0x00);
  mouseMoveTo(13, 13);
  EXPECT_EQ(position(), (Pos{24, 8}));
}

TEST(Mouse, PressAndReleaseCountsAndPositionsAreClearedByTheirRead) {
  bootMode13();
  mouseMoveTo(10, 20);
  mouseButtons(1);  // left down at (20, 20)
  mouseMoveTo(30, 40);
  mouseButtons(0);  // up at (60, 40)
  mouseButtons(1 | 4);  // left and middle down at (60, 40)
  mouseMoveTo(50, 60);
  mouseButtons(2 | 4 | 0xF8);  // left up, right down at (100, 60); bits above 2 ignored
  EXPECT_EQ(call(0x03).bx, 6);
  struct Case {
    UI function, button, count;
    Pos at;
  };
  for (const Case& c : std::vector<Case>{{0x05, 0, 2, {60, 40}},
                                         {0x06, 0, 2, {100, 60}},
                                         {0x05, 1, 1, {100, 60}},
                                         {0x06, 1, 0, {0, 0}},
                                         {0x05, 2, 1, {60, 40}},
                                         {0x06, 2, 0, {0, 0}}}) {
    MouseRegs r = call(c.function, c.button);
    EXPECT_EQ(r.ax, 6) << c.function << " button " << c.button;
    EXPECT_EQ(r.bx, c.count) << c.function << " button " << c.button;
    EXPECT_EQ((Pos{r.cx, r.dx}), c.at) << c.function << " button " << c.button;
    r = call(c.function, c.button);  // the count is cleared, the position kept
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ((Pos{r.cx, r.dx}), c.at);
  }
  MouseRegs r = call(0x05, 3);  // no such button
  EXPECT_EQ(r.ax, 6);
  EXPECT_EQ(r.bx, 0);
  EXPECT_EQ((Pos{r.cx, r.dx}), (Pos{100, 60}));
  mouseButtons(6);  // no change: nothing counted
  EXPECT_EQ(call(0x05, 1).bx, 0);
}

TEST(Mouse, MotionCountersCountMickeysUntilTheirRead) {
  bootMode13();
  mouseMoveTo(100, 100);  // the first report: no motion known yet
  MouseRegs r = call(0x0B);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
  mouseMoveTo(105, 97);
  mouseMoveTo(110, 95);
  r = call(0x0B);
  EXPECT_EQ(SI(r.cx), 20);  // 2 mickeys per pixel each way
  EXPECT_EQ(SI(r.dx), -10);
  r = call(0x0B);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
  // Motion goes on counting where the position stops at the range's edge,
  // and a position set by the program is no motion.
  mouseMoveTo(319, 95);
  call(0x0B);
  mouseMoveTo(419, 95);
  call(0x04, 0, 0, 0);
  r = call(0x0B);
  EXPECT_EQ(SI(r.cx), 200);
  EXPECT_EQ(r.dx, 0);
  // A jump from far left to far right of any picture still fits the
  // driver's 16 signed bits.
  mouseMoveTo(-1000000, -1000000);
  call(0x0B);
  mouseMoveTo(1000000, 1000000);
  r = call(0x0B);
  EXPECT_EQ(SI(r.cx), 32766);
  EXPECT_EQ(SI(r.dx), 32766);
  mouseMoveTo(-1000000, 5);
  mouseMoveTo(-999999, 5);
  EXPECT_EQ(SI(call(0x0B).cx), -32766);
}

TEST(MouseCursor, DrawnClippedAtEveryEdgeAndItsBackgroundRestoredExactly) {
  bootMode13();
  std::vector<UC> bg = fillBackground();
  call(0x07, 0, UI(-40), 700);
  call(0x08, 0, UI(-20), 230);
  call(0x04, 0, 200, 50);
  call(0x01);
  EXPECT_TRUE(screenIs(withArrowAt(bg, 100, 50)));
  struct Case {
    int x, y;  // the driver's position
    int sx, sy;  // the tip on the screen
  };
  for (const Case& c : std::vector<Case>{{0, 0, 0, 0},
                                         {638, 0, 319, 0},
                                         {0, 199, 0, 199},
                                         {638, 199, 319, 199},
                                         {620, 100, 310, 100},
                                         {300, 190, 150, 190},
                                         {-40, -20, -20, -20},
                                         {-20, 100, -10, 100},
                                         {300, -10, 150, -10},
                                         {700, 230, 350, 230},
                                         {301, 100, 150, 100}}) {
    call(0x04, 0, UI(c.x), UI(c.y));
    EXPECT_TRUE(screenIs(withArrowAt(bg, c.sx, c.sy))) << "at " << c.x << "," << c.y;
  }
  mouseMoveTo(319, 199);  // the host's pointer moves it the same way
  EXPECT_TRUE(screenIs(withArrowAt(bg, 319, 199)));
  mouseMoveTo(5, 6);
  EXPECT_TRUE(screenIs(withArrowAt(bg, 5, 6)));
  call(0x02);
  EXPECT_TRUE(screenIs(bg));
}

TEST(MouseCursor, ShownWhileTheFlagIsZero) {
  bootMode13();
  std::vector<UC> bg = fillBackground();
  std::vector<UC> arrow = withArrowAt(bg, 160, 100);
  struct Step {
    UI function;
    bool shown;
  };
  // The flag starts at -1; 01h raises it to at most 0, 02h lowers it.
  for (const Step& s : std::vector<Step>{{0x01, true},
                                         {0x01, true},
                                         {0x02, false},
                                         {0x02, false},
                                         {0x01, false},
                                         {0x01, true},
                                         {0x00, false}}) {
    call(s.function);
    EXPECT_EQ(mouseCursorShown(), s.shown) << "after " << s.function;
    EXPECT_TRUE(screenIs(s.shown ? arrow : bg)) << "after " << s.function;
  }
}

TEST(MouseCursor, DrawnOnlyInMode13h) {
  boot(Clock::Virtual);
  call(0x00);
  call(0x01);
  EXPECT_FALSE(mouseCursorShown());
  EXPECT_TRUE(screenIs(std::vector<UC>(kScreenBytes, 0)));
  // A mode set takes the cursor's screen away and hides it; the program
  // shows it again on the new screen.
  int10(0x13);
  call(0x01);
  ASSERT_TRUE(mouseCursorShown());
  int10(0x13);
  EXPECT_FALSE(mouseCursorShown());
  std::vector<UC> clear(kScreenBytes, 0);
  EXPECT_TRUE(screenIs(clear));
  mouseMoveTo(10, 10);
  call(0x02);
  EXPECT_TRUE(screenIs(clear));  // nothing of the old screen put back
  call(0x01);
  call(0x01);
  EXPECT_TRUE(screenIs(withArrowAt(clear, 10, 10)));
}

TEST(MouseCursor, DrawingUnderTheShownCursorIsUndoneByItsNextMove) {
  bootMode13();
  std::vector<UC> bg = fillBackground();
  call(0x04, 0, 200, 50);
  call(0x01);
  // The period program drew with the cursor shown: the driver puts back
  // what it saved, and the program's pixels under the cursor are lost.
  video()[100 + 320 * 50] = 0xAA;     // under the rim
  video()[110 + 320 * 50] = 0xBB;     // under the transparent part
  video()[130 + 320 * 50] = 0xCC;     // beside the cursor: kept
  call(0x04, 0, 400, 100);
  std::vector<UC> want = withArrowAt(bg, 200, 100);
  want[130 + 320 * 50] = 0xCC;
  EXPECT_TRUE(screenIs(want));
  // The period rule: hide around drawing, and the drawing stays.
  call(0x02);
  video()[200 + 320 * 100] = 0xAA;
  call(0x01);
  call(0x04, 0, 0, 0);
  want = bg;
  want[130 + 320 * 50] = 0xCC;
  want[200 + 320 * 100] = 0xAA;
  EXPECT_TRUE(screenIs(withArrowAt(want, 0, 0)));
}

TEST(Mouse, EachCallTakesEightBusCyclesAndAPollingLoopSeesTheNextFrame) {
  // Presses the left button at the start of frame 3, as a front end would.
  struct PressAtFrame3 : testing_support::FrameCounter {
    void frame(const Frame& f) override {
      FrameCounter::frame(f);
      if (f.number == 3) mouseButtons(1);
    }
  } sink;
  boot(Clock::Virtual, &sink);
  int10(0x13);
  for (int function : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B, 0x0C}) {
    Ticks t = now();
    call(UI(function), 0, 0, 639);
    EXPECT_EQ(now() - t, kMouseCallTicks) << "function " << function;
  }
  call(0x00);
  Ticks t = now();
  mouseMoveTo(5, 5);  // the host's events cost nothing
  mouseButtons(2);
  mouseButtons(0);
  EXPECT_EQ(now(), t);
  // A loop that only polls function 03h, as a program waits for a click.
  int calls = 0;
  const int bound = int(4 * kFrameTicks / kMouseCallTicks) + 1;
  while (calls < bound && !(call(0x03).bx & 1)) ++calls;
  ASSERT_LT(calls, bound);
  EXPECT_EQ(sink.frames, 4u);
  // The call whose time crossed the frame start, then the one that saw the press.
  EXPECT_GE(now(), sink.last + kMouseCallTicks);
  EXPECT_LE(now(), sink.last + 2 * kMouseCallTicks);
}

TEST(MouseCursor, EachFrameShowsItWhereTheProgramLastReadIt) {
  // A front end that moves the pointer at every frame start, and keeps the
  // frames handed over.
  struct MovingPointer : Sink {
    std::vector<std::vector<UC>> screens;
    void frame(const Frame& f) override {
      screens.emplace_back(f.video, f.video + kScreenBytes);
      mouseMoveTo(int(10 * f.number), int(5 * f.number));
    }
  } sink;
  boot(Clock::Virtual, &sink);
  int10(0x13);
  std::vector<UC> bg = fillBackground();
  call(0x00);
  call(0x01);
  // A program that polls the position; before frame n it last read lastRead[n].
  std::vector<Pos> lastRead;
  for (int calls = 0; sink.screens.size() < 6 && calls < 100000; ++calls) {
    Pos p = position();
    lastRead.resize(sink.screens.size() + 1);
    lastRead[sink.screens.size()] = p;
  }
  ASSERT_EQ(sink.screens.size(), 6u);
  for (std::size_t n = 0; n < sink.screens.size(); ++n) {
    Pos p = lastRead[n];
    EXPECT_TRUE(sink.screens[n] == withArrowAt(bg, p.x / 2, p.y)) << "frame " << n;
    if (n > 0) {
      EXPECT_EQ(p, (Pos{int(20 * (n - 1)), int(5 * (n - 1))})) << "frame " << n;
    }
  }
}
