// FLAME: the cooling pass (sums, linear wrap at the row ends, reads past the
// bottom), the seeding from the runtime generator, the segment bounds, and
// the field's lifetime and bad arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include <vgademo/flame.h>
#include "effects/flame_internal.h"
#include "pc/front_end.h"

using flame::delta;
using flame::dt;

namespace {

// A fresh PC (the generator from its start) and no field held.
class FlameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::boot(pc::Clock::Virtual);
    closeFlame();
    _FlameBuff = nullptr;
    delta = 0;
    dt[0] = dt[1] = 0;
  }
  void TearDown() override {
    closeFlame();
    _FlameBuff = nullptr;
  }

  // The generator's next n values, after which it is started over.
  static std::vector<int> randSequence(int n) {
    std::vector<int> r(static_cast<size_t>(n));
    for (int& v : r) v = pc::rand();
    pc::boot(pc::Clock::Virtual);
    return r;
  }

  static UC& at(int xs, int x, int y) { return _FlameBuff[x + xs * y]; }
};

// The field's rows 0..ys-3 after one cooling pass, computed from a copy of
// the old field as one linear run of bytes with zeros past its end.
std::vector<UC> coolModel(const std::vector<UC>& old, int xs, int ys) {
  const int size = xs * ys;
  auto b = [&](int off) { return off < size ? int(old[size_t(off)]) : 0; };
  std::vector<UC> out(size_t(xs * (ys - 2)));
  for (int t = 0; t < xs * (ys - 2); ++t) {
    const int p = t + xs;
    int v = (b(p - 1) + b(p) + b(p + 1) + b(p + xs)) / 4;
    out[size_t(t)] = UC(v >= 2 ? v - 2 : 0);
  }
  return out;
}

TEST_F(FlameTest, CoolsTheMeanOfFourCellsByTwo) {
  struct Case {
    int s, v;
  };
  const Case cases[] = {{0, 0},  {1, 0},  {7, 0},  {11, 0},   {12, 1},     {15, 1},
                        {16, 2}, {19, 2}, {20, 3}, {400, 98}, {1019, 252}, {1020, 253}};
  constexpr int xs = 6, ys = 6;
  openFlame(xs * ys);
  for (const Case& c : cases) {
    std::memset(_FlameBuff, 0, xs * ys);
    // Cell (2, 1) takes the cells (1..3, 2) and (2, 3): the sum spread over them.
    UC* four[] = {&at(xs, 1, 2), &at(xs, 2, 2), &at(xs, 3, 2), &at(xs, 2, 3)};
    for (int i = 0; i < 4; ++i) *four[i] = UC(c.s / 4 + (i < c.s % 4 ? 1 : 0));
    makeFlame(xs, ys);
    EXPECT_EQ(at(xs, 2, 1), c.v) << "sum " << c.s;
  }
}

// A single hot cell warms exactly the four cells that read it; at the row
// ends the neighbours are those of the linear run: the left neighbour of
// column 0 is the last cell of the row above, the right neighbour of the
// last column the first cell of the row below.
TEST_F(FlameTest, HotCellWarmsItsLinearNeighboursOnly) {
  constexpr int xs = 8, ys = 9;
  struct Case {
    int x, y;
    std::vector<std::pair<int, int>> warmed;
  };
  const Case cases[] = {
      {3, 4, {{3, 3}, {2, 3}, {4, 3}, {3, 2}}},
      {0, 3, {{0, 2}, {1, 2}, {xs - 1, 1}, {0, 1}}},
      {xs - 1, 3, {{xs - 1, 2}, {xs - 2, 2}, {0, 3}, {xs - 1, 1}}},
      {0, 0, {}},  // row 0 is only ever written
      {5, 1, {{5, 0}, {4, 0}, {6, 0}}},
      {2, ys - 2, {{2, ys - 3}, {1, ys - 3}, {3, ys - 3}, {2, ys - 4}}},
  };
  openFlame(xs * ys);
  for (const Case& c : cases) {
    std::memset(_FlameBuff, 0, xs * ys);
    at(xs, c.x, c.y) = 200;
    makeFlame(xs, ys);
    std::vector<UC> want(xs * (ys - 2), 0);
    for (auto [x, y] : c.warmed) want[size_t(x + xs * y)] = 48;
    EXPECT_EQ(std::vector<UC>(_FlameBuff, _FlameBuff + xs * (ys - 2)), want)
        << "hot cell (" << c.x << ", " << c.y << ")";
  }
}

TEST_F(FlameTest, CoolingReadsTheOldFieldAndNothingPastIt) {
  // An exact-size block: under the address sanitizer a read past the field
  // would fail here. Random fields, several steps.
  constexpr int xs = 23, ys = 17;
  openFlame(xs * ys);
  std::mt19937 gen(7);
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < xs * ys; ++i) _FlameBuff[i] = UC(gen());
    const std::vector<UC> old(_FlameBuff, _FlameBuff + xs * ys);
    makeFlame(xs, ys);
    EXPECT_EQ(std::vector<UC>(_FlameBuff, _FlameBuff + xs * (ys - 2)), coolModel(old, xs, ys));
  }
}

TEST_F(FlameTest, BytesOfTheBlockPastTheFieldAreNeitherReadNorWritten) {
  constexpr int xs = 10, ys = 6, size = xs * ys;
  openFlame(size + 100);
  std::mt19937 gen(3);
  for (int i = 0; i < size; ++i) _FlameBuff[i] = UC(gen());
  std::memset(_FlameBuff + size, 255, 100);
  const std::vector<UC> old(_FlameBuff, _FlameBuff + size);
  makeFlame(xs, ys);
  EXPECT_EQ(std::vector<UC>(_FlameBuff, _FlameBuff + xs * (ys - 2)), coolModel(old, xs, ys));
  for (int i = size; i < size + 100; ++i) ASSERT_EQ(_FlameBuff[i], 255) << "offset " << i;
}

TEST_F(FlameTest, ColdFieldStaysColdAboveTheSeedRows) {
  constexpr int xs = 174, ys = 88;
  openFlame(xs * ys);
  makeFlame(xs, ys);
  for (int i = 0; i < xs * (ys - 2); ++i) ASSERT_EQ(_FlameBuff[i], 0) << "offset " << i;
  int seeded = 0;
  for (int x = 0; x < xs; ++x) {
    EXPECT_EQ(at(xs, x, ys - 2), at(xs, x, ys - 1)) << "column " << x;
    seeded += at(xs, x, ys - 1) != 0;
  }
  EXPECT_GT(seeded, 0);
}

// The seeds, the values left in dt and delta and the number of generator
// calls, against the draws read off the generator's sequence: per segment
// spread and base, per column a coin and, when it succeeds, a value. The
// second call starts from the last seed of the first.
TEST_F(FlameTest, SeedsComeFromTheGeneratorInTheirFixedOrder) {
  constexpr int xs = 174, ys = 4, z = 34;
  const std::vector<int> r = randSequence(2000);
  size_t pos = 0;
  int d = 0, spread = 0, base = 0;
  auto expectCall = [&](int call) {
    std::vector<UC> want(xs);
    for (int k = 1; k <= z; ++k) {
      spread = r[pos++] * 20 / 32768 * 5;
      base = r[pos++] * 20 / 32768 * 5 + 70;
      for (int j = xs * (k - 1) / z; j < xs * k / z; ++j) {
        if (r[pos++] * 10 / 32768 < 5) d = r[pos++] * spread / 32768 + base;
        want[size_t(j)] = UC(d & 0xFF);
      }
    }
    EXPECT_EQ(std::vector<UC>(&at(xs, 0, ys - 2), &at(xs, 0, ys - 1)), want) << "call " << call;
    EXPECT_EQ(std::vector<UC>(&at(xs, 0, ys - 1), &at(xs, 0, ys)), want) << "call " << call;
    EXPECT_EQ(delta, d);
    EXPECT_EQ(dt[0], spread);
    EXPECT_EQ(dt[1], base);
  };
  openFlame(xs * ys);
  makeFlame(xs, ys);
  expectCall(1);
  makeFlame(xs, ys);
  expectCall(2);
  EXPECT_EQ(pc::rand(), r[pos]) << "generator calls per step";
}

// A segment whose five coins all fail repeats the last seed of the segment
// before it. The place in the generator's sequence is searched for: the
// first segment has at least one success, the second none.
TEST_F(FlameTest, SegmentWithFailingCoinsRepeatsTheSeedBefore) {
  const std::vector<int> r = randSequence(20000);
  auto coin = [&](size_t i) { return r[i] * 10 / 32768 < 5; };
  for (size_t start = 0; start + 40 < r.size(); ++start) {
    size_t pos = start + 2;
    int d = -1;
    const int spread = r[start] * 20 / 32768 * 5, base = r[start + 1] * 20 / 32768 * 5 + 70;
    for (int j = 0; j < 5; ++j)
      if (coin(pos++)) d = r[pos++] * spread / 32768 + base;
    bool allFail = true;
    for (size_t i = pos + 2; i < pos + 7; ++i) allFail = allFail && !coin(i);
    if (d < 0 || !allFail) continue;

    for (size_t i = 0; i < start; ++i) pc::rand();
    openFlame(20);
    makeFlame(10, 2);
    for (int x = 5; x < 10; ++x) {
      EXPECT_EQ(at(10, x, 0), UC(d)) << "column " << x;
      EXPECT_EQ(at(10, x, 1), UC(d)) << "column " << x;
    }
    EXPECT_EQ(delta, d);
    EXPECT_EQ(pc::rand(), r[pos + 7]);
    return;
  }
  FAIL() << "no such place in the sequence";
}

TEST_F(FlameTest, StoresTheLowEightBitsOfTheSeed) {
  // delta can reach 259; a one-segment field whose five coins all fail
  // stores the seed it finds, 258, as 2.
  const std::vector<int> r = randSequence(20000);
  for (size_t start = 0; start + 7 < r.size(); ++start) {
    bool allFail = true;
    for (size_t i = start + 2; i < start + 7; ++i) allFail = allFail && r[i] >= 16384;
    if (!allFail) continue;
    for (size_t i = 0; i < start; ++i) pc::rand();
    delta = 258;
    openFlame(10);
    makeFlame(5, 2);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(_FlameBuff[i], 2) << "cell " << i;
    EXPECT_EQ(delta, 258);
    return;
  }
  FAIL() << "no such place in the sequence";
}

TEST(FlameSegments, HundredSeventyFourColumnsMakeThirtyFourSegments) {
  std::vector<std::pair<int, int>> six;
  for (int k = 1; k <= 34; ++k) {
    const int lo = flame::segmentStart(174, SI(k - 1)), hi = flame::segmentStart(174, SI(k));
    ASSERT_TRUE(hi - lo == 5 || hi - lo == 6) << "segment " << k;
    if (hi - lo == 6) six.push_back({lo, hi - 1});
  }
  EXPECT_EQ(flame::segmentStart(174, 0), 0);
  EXPECT_EQ(flame::segmentStart(174, 34), 174);
  EXPECT_EQ(six, (std::vector<std::pair<int, int>>{{40, 45}, {81, 86}, {127, 132}, {168, 173}}));
}

TEST(FlameSegments, CoverEveryColumnOnceWhileTheProductsFitSixteenBits) {
  for (int xs = 5; xs <= 404; ++xs) {
    const int z = xs / 5;
    int prev = flame::segmentStart(SI(xs), 0);
    ASSERT_EQ(prev, 0);
    for (int k = 1; k <= z; ++k) {
      const int next = flame::segmentStart(SI(xs), SI(k));
      ASSERT_GE(next - prev, 5) << "xs " << xs << " segment " << k;
      ASSERT_LE(next - prev, 9) << "xs " << xs << " segment " << k;
      prev = next;
    }
    ASSERT_EQ(prev, xs) << "xs " << xs;
  }
}

TEST(FlameSegments, BoundsOfWiderFieldsWrapInSixteenBits) {
  // 1000 columns, 200 segments: 1000 * 33 = 33000 wraps to -32536.
  EXPECT_EQ(flame::segmentStart(1000, 32), 160);
  EXPECT_EQ(flame::segmentStart(1000, 33), -162);
  EXPECT_EQ(flame::segmentStart(1000, 66), 2);  // 66000 - 65536 = 464
  EXPECT_EQ(flame::segmentStart(5, 1), 5);
}

// Past 404 columns the products xs * k of the segment bounds leave 16 bits
// and wrap, so bounds come out negative or out of order. The seeds still go
// where the linear offsets put them: a column -n of the two bottom rows is
// the n-th cell from the end of the row above. Only bytes whose offset falls
// outside the field are dropped. The model computes the bounds on its own
// and seeds a cold field (which the cooling pass leaves cold).
TEST_F(FlameTest, WideFieldsKeepTheWrappedSeedsThatLandInsideTheField) {
  struct Case {
    int xs, ys;
  };
  for (const Case c : {Case{1000, 2}, Case{1000, 5}, Case{420, 3}, Case{2000, 4}, Case{174, 3}}) {
    SCOPED_TRACE(testing::Message() << c.xs << " x " << c.ys);
    FlameTest::SetUp();
    const int xs = c.xs, size = xs * c.ys, z = xs / 5;
    const std::vector<int> r = randSequence(10 * xs);
    auto bound = [&](int k) {
      int p = (xs * k) & 0xFFFF;  // the 16-bit signed product
      return (p >= 32768 ? p - 65536 : p) / z;
    };
    std::vector<UC> want(size_t(size) + 64, 0xA5);  // guard bytes past the field
    std::fill(want.begin(), want.begin() + size, UC(0));
    size_t pos = 0;
    int d = 0, wrapped = 0;
    for (int k = 1; k <= z; ++k) {
      const int spread = r[pos++] * 20 / 32768 * 5, base = r[pos++] * 20 / 32768 * 5 + 70;
      for (int j = bound(k - 1); j < bound(k); ++j) {
        if (r[pos++] * 10 / 32768 < 5) d = r[pos++] * spread / 32768 + base;
        for (int off : {xs * (c.ys - 2) + j, xs * (c.ys - 1) + j})
          if (off >= 0 && off < size) want[size_t(off)] = UC(d);
        wrapped += j < 0;
      }
    }
    if (xs > 404) {
      EXPECT_GT(wrapped, 0) << "the case should reach wrapped bounds";
    }
    openFlame(UI(size + 64));
    std::memset(_FlameBuff + size, 0xA5, 64);
    makeFlame(SI(xs), SI(c.ys));
    ASSERT_EQ(std::vector<UC>(_FlameBuff, _FlameBuff + size + 64), want);
    EXPECT_EQ(pc::rand(), r[pos]) << "generator calls per step";
  }
}

TEST_F(FlameTest, BadArgumentsLeaveFieldAndGeneratorAlone) {
  const int first = randSequence(1)[0];
  openFlame(100);
  std::memset(_FlameBuff, 7, 100);
  const SI cases[][2] = {{4, 10}, {5, 1}, {0, 0}, {-5, -20}, {10, 11}, {101, 2}, {50, 3}};
  for (const auto& c : cases) {
    makeFlame(c[0], c[1]);
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(_FlameBuff[i], 7) << "makeFlame(" << c[0] << ", " << c[1] << ")";
  }
  EXPECT_EQ(pc::rand(), first);
}

TEST_F(FlameTest, ClosedFieldIsNotUsedAndKeepsItsPointer) {
  const int first = randSequence(1)[0];
  openFlame(100);
  UC* block = _FlameBuff;
  closeFlame();
  EXPECT_EQ(_FlameBuff, block);
  makeFlame(10, 10);  // the block is gone: nothing happens
  EXPECT_EQ(pc::rand(), first);
  EXPECT_EQ(_FlameBuff, block);
}

TEST_F(FlameTest, MakeFlameOpensAZeroedFieldOfSixtyFourThousandBytes) {
  // Leave non-zero bytes in the heap, so a block that is not cleared shows.
  openFlame(kScreenBytes);
  std::memset(_FlameBuff, 0x5A, kScreenBytes);
  closeFlame();
  _FlameBuff = nullptr;
  makeFlame(320, 200);
  ASSERT_NE(_FlameBuff, nullptr);
  for (int i = 0; i < 320 * 198; ++i) ASSERT_EQ(_FlameBuff[i], 0) << "offset " << i;
  const std::vector<UC> field(_FlameBuff, _FlameBuff + kScreenBytes);
  makeFlame(321, 200);  // larger than the block: untouched
  EXPECT_EQ(std::vector<UC>(_FlameBuff, _FlameBuff + kScreenBytes), field);
}

TEST_F(FlameTest, OpenFlameClearsItsBlock) {
  for (UI size : {UI(1), UI(15312), UI(65535)})
    for (int round = 0; round < 2; ++round) {
      openFlame(size);
      ASSERT_NE(_FlameBuff, nullptr);
      for (long i = 0; i < size; ++i) ASSERT_EQ(_FlameBuff[i], 0) << "size " << size;
      std::memset(_FlameBuff, 0xFF, size);  // seen by the next round if reused
      closeFlame();
    }
}

}  // namespace
