// The falling-drop reveal and the vertical strokes, on the virtual PC. Each
// Delay(5) waits for exactly one rising edge of the refresh toggle, and
// nothing else in these effects touches a port, so the number of rising
// edges that PC time passed is the number of Delay ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include <vgademo/tembrel.h>
#include "pc/front_end.h"
#include "support/draw_model.h"

namespace {

using Bytes = std::vector<UC>;
constexpr UC kOld = 0xEE;  // what the screen showed before

// Rising edges of port 61h bit 4 at or before t: the bit is 1 while
// t / kToggleTicks is odd.
long edgesUpTo(pc::Ticks t) { return long((t / pc::kToggleTicks + 1) / 2); }

template <class F>
long delayTicks(F run) {
  pc::Ticks t0 = pc::now();
  run();
  return edgesUpTo(pc::now()) - edgesUpTo(t0);
}

void freshScreen() {
  pc::boot(pc::Clock::Virtual);
  std::memset(pc::video(), kOld, kScreenBytes);
}

Bytes screen() { return Bytes(pc::video(), pc::video() + kScreenBytes); }

// A picture with no byte equal to kOld.
Bytes picture(unsigned seed) {
  std::mt19937 gen(seed);
  Bytes p(kScreenBytes);
  for (UC& b : p) b = UC(1 + gen() % 200);
  return p;
}

char* chars(Bytes& b) { return reinterpret_cast<char*>(b.data()); }

TEST(Tembrel, RevealStopsWhen319ColumnsAreCompleteWithOneDelayPerPick) {
  // The picks the reveal will see: the generator restarts at boot.
  pc::boot(pc::Clock::Virtual);
  std::array<int, 320> picks{};
  long iterations = 0;
  for (int complete = 0; complete < 319;) {
    int x = pc::rand() % 320;
    ++iterations;
    if (++picks[x] == 201) ++complete;  // the 201st pick counts the column
  }
  int nextRand = pc::rand();

  freshScreen();
  Bytes pic = picture(1);
  EXPECT_EQ(delayTicks([&] { tembrel(pic.data(), 5); }), iterations);
  EXPECT_EQ(pc::rand(), nextRand);  // one value per iteration, no more

  int full = 0, partial = 0;
  long wasted = iterations;
  for (int x = 0; x < 320; ++x) {
    int drawn = std::min(picks[x], 200);
    wasted -= std::min(picks[x], 201);
    (drawn == 200 ? full : partial)++;
    for (int y = 0; y < 200; ++y)
      ASSERT_EQ(pc::video()[x + 320 * y], y < drawn ? pic[x + 320 * y] : kOld) << x << "," << y;
  }
  EXPECT_GE(full, 319);
  EXPECT_LE(partial, 1);
  EXPECT_GT(wasted, 0);  // picks of complete columns happened, and were paced too
}

TEST(Tembrel, RevealWithShortDelayReadsNoPort) {
  freshScreen();
  Bytes pic = picture(2);
  pc::Ticks t0 = pc::now();
  tembrel(pic.data(), 4);
  EXPECT_EQ(pc::now(), t0);
}

TEST(Tembrel, ReDrawDotLineRestoresColumnFromRowYDown) {
  Bytes buf = picture(3);
  struct Case {
    SI x, y;
    int first;  // first row redrawn; 200 = none
  } cases[] = {{17, 199, 199}, {17, 0, 0}, {300, 120, 120}, {5, 200, 200}, {5, 250, 200}};
  for (const Case& c : cases) {
    freshScreen();
    ReDrawDotLine(c.x, c.y, chars(buf));
    Bytes want(kScreenBytes, kOld);
    for (int y = c.first; y < 200; ++y) want[c.x + 320 * y] = buf[c.x + 320 * y];
    EXPECT_EQ(screen(), want) << c.x << "," << c.y;
  }
}

// Linear offsets: column 400 of row r is column 80 of row r + 1. Bytes that
// fall outside the picture are neither read nor drawn.
TEST(Tembrel, ReDrawDotLineOutsideThePictureStaysInside) {
  Bytes buf = picture(4);
  for (SI x : {SI(-5), SI(400), SI(-1000)}) {
    freshScreen();
    ReDrawDotLine(x, -3, chars(buf));
    Bytes want(kScreenBytes, kOld);
    model::column(want.data(), x, -3, buf.data());
    EXPECT_EQ(screen(), want) << x;
  }
}

// What the top-down pass leaves, from its stated result: in rows 0..198 a
// non-zero buf1 pixel shows buf1, a zero one below a non-zero one shows
// buf2, one above every non-zero one keeps the screen; row 199 shows buf2 if
// any restore ran in the column.
Bytes topDownResult(const Bytes& b1, const Bytes& b2) {
  Bytes want(kScreenBytes, kOld);
  for (int x = 0; x < 320; ++x) {
    bool seen = false, restored = false;
    for (int y = 0; y < 200; ++y) {
      int i = x + 320 * y;
      if (b1[i] != 0 && y < 199) want[i] = b1[i];
      if (b1[i] == 0 && seen) want[i] = b2[i], restored = true;
      seen = seen || b1[i] != 0;
    }
    if (restored) want[x + 320 * 199] = b2[x + 320 * 199];
  }
  return want;
}

TEST(Tembrel, StrokesTopDownDrawAndRestoreBelow) {
  Bytes b2 = picture(5);
  struct Dot {
    int x, y;
    UC v;
  };
  auto dots = [](std::initializer_list<Dot> list) {
    Bytes b(kScreenBytes, 0);
    for (const Dot& d : list) b[d.x + 320 * d.y] = d.v;
    return b;
  };
  Bytes sparse = picture(6);
  for (std::size_t i = 0; i < sparse.size(); ++i)
    if (sparse[i] % 3) sparse[i] = 0;
  struct Case {
    const char* what;
    Bytes b1;
  } cases[] = {{"row 10", dots({{33, 10, 9}})},
               {"row 198", dots({{33, 198, 9}})},
               {"row 199", dots({{33, 199, 9}})},
               {"rows 198 and 199", dots({{33, 198, 9}, {33, 199, 8}})},
               {"row 0", dots({{0, 0, 9}})},
               {"none", Bytes(kScreenBytes, 0)},
               {"sparse", sparse}};
  for (Case& c : cases) {
    freshScreen();
    EXPECT_EQ(delayTicks([&] { tembrel2(chars(c.b1), chars(b2), 5, 1); }), kScreenBytes) << c.what;
    EXPECT_EQ(screen(), topDownResult(c.b1, b2)) << c.what;
  }
  // The facts behind the rule, for one pixel at (33, 10).
  freshScreen();
  tembrel2(chars(cases[0].b1), chars(b2), 0, 1);
  for (int y = 0; y < 200; ++y)
    EXPECT_EQ(pc::video()[33 + 320 * y], y < 10 ? kOld : y == 10 ? 9 : b2[33 + 320 * y]) << y;
}

TEST(Tembrel, StrokesCallDelayOncePerPixel) {
  Bytes b1 = picture(7), b2 = picture(8);
  freshScreen();
  EXPECT_EQ(delayTicks([&] { tembrel2(chars(b1), chars(b2), 25, 1); }), 5 * kScreenBytes);
  freshScreen();
  EXPECT_EQ(delayTicks([&] { tembrel2(chars(b1), chars(b2), 25, 0); }), 5 * 63999);
}

// Bottom-up: the column's topmost action decides. A non-zero pixel on row
// t >= 1 ends in a restore from row t - 1; one on row 0 in a stroke of
// buf2's colour there; pixel 0 is never visited.
TEST(Tembrel, StrokesBottomUpTakeTheirColourFromBuf2AndSkipPixelZero) {
  Bytes b2 = picture(9);
  struct Case {
    int x, y;
  } cases[] = {{5, 10}, {7, 0}, {0, 0}, {12, 199}};
  for (const Case& c : cases) {
    Bytes b1(kScreenBytes, 0);
    b1[c.x + 320 * c.y] = 0x44;
    freshScreen();
    EXPECT_EQ(delayTicks([&] { tembrel2(chars(b1), chars(b2), 5, 0); }), 63999);
    Bytes want(kScreenBytes, kOld);
    if (c.x == 0 && c.y == 0) {
      // not visited: nothing drawn
    } else if (c.y == 0) {
      for (int y = 0; y < 199; ++y) want[c.x + 320 * y] = b2[c.x];
    } else {
      for (int y = c.y - 1; y < 200; ++y) want[c.x + 320 * y] = b2[c.x + 320 * y];
    }
    EXPECT_EQ(screen(), want) << c.x << "," << c.y;
  }
}

}  // namespace
