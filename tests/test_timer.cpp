// The timer chip's channel 0 read through its latch, and the BIOS's tick
// count (int 1Ah, 0040:006Ch) with its wrap at midnight, both from PC time;
// and loops polling them reach the next frame.
#include <gtest/gtest.h>

#include <map>

#include "pc/front_end.h"
#include "support/frame_counter.h"

using namespace pc;

namespace {

std::uint32_t ticks() {
  UI cx = 0, dx = 0;
  int1a(0x0000, cx, dx);
  return std::uint32_t(cx) << 16 | dx;
}

std::uint32_t tickBytes() {
  std::uint32_t v = 0;
  for (UI i = 0; i < 4; ++i) v |= std::uint32_t(peekb(0x40, UI(0x6C + i))) << (8 * i);
  return v;
}

UI latchedCounter() {
  outp(0x43, 0x00);
  UC low = inp(0x40);
  return UI(inp(0x40) << 8 | low);
}

}  // namespace

// 1193182 / 65536 = 18.2065 ticks a second, counted from 0 at boot.
TEST(Timer, TheTickCountsEighteenPointTwoASecond) {
  boot(Clock::Virtual);
  EXPECT_EQ(ticks(), 0u);
  const std::pair<UI, std::uint32_t> at[] = {{1000, 18}, {9000, 182}, {50000, 1092}};  // 1 s, 10 s, 60 s
  for (auto [ms, want] : at) {
    delay(ms);
    EXPECT_EQ(ticks(), want) << "after " << ms << " ms more";
  }
  EXPECT_EQ(biostime(0, 0), SL(1092));
  EXPECT_EQ(tickBytes(), 1092u);
  // 60 s less the 1 us of each BIOS call and memory read above.
  EXPECT_EQ(now(), 60 * 1000000 * kTicksPerUs + 9 * kPortTicks);
}

TEST(Timer, TheCountWrapsAtMidnightAndSetsTheFlagUntilItIsRead) {
  boot(Clock::Virtual);
  UI cx = 0x0018, dx = 0x00AF;  // 1800AFh: the last tick of the day
  int1a(0x0100, cx, dx);
  EXPECT_EQ(peekb(0x40, 0x70), 0);
  delay(60);  // one IRQ 0 (55 ms)
  EXPECT_EQ(tickBytes(), 0u);
  EXPECT_EQ(peekb(0x40, 0x70), 1);
  UI ax = int1a(0x0000, cx, dx);
  EXPECT_EQ(ax & 0xFF, 1);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(int1a(0x0000, cx, dx) & 0xFF, 0);  // the read cleared it
  EXPECT_EQ(peekb(0x40, 0x70), 0);
  // A midnight not yet read is forgotten by a set, and a count of a day or
  // more is taken modulo a day.
  biostime(1, 0x1800AF);
  delay(60);
  biostime(1, 0x1800B0 + 5);
  EXPECT_EQ(peekb(0x40, 0x70), 0);
  EXPECT_EQ(ticks(), 5u);
}

// Mode 3, reload 0: the counter runs down by 2 from 65536 (read as 0) to 2,
// twice per tick; the latch holds the count of the moment it was taken.
TEST(Timer, TheLatchHoldsTheCountOfItsMomentMidCount) {
  boot(Clock::Virtual);
  EXPECT_EQ(latchedCounter(), 0);  // at power-on: 65536
  boot(Clock::Virtual);
  delay(10);  // 11931.8 PIT clocks: 65536 - 2 * 11931
  outp(0x43, 0x00);
  delay(5);
  outp(0x43, 0x00);  // a latch already held is kept
  EXPECT_EQ(inp(0x40), 0xCA);
  delay(5);
  EXPECT_EQ(inp(0x40), 0xA2);  // 41674 = A2CAh
  // 30 ms and the 4 us of the accesses above in: 35800.2 clocks, 3032 into
  // the second half.
  delay(30 - 20);
  outp(0x43, 0x00);
  UC low = inp(0x40);
  EXPECT_EQ(UI(inp(0x40) << 8 | low), 65536 - 2 * 3032);
  // Two half-periods per tick: in each whole tick the counter starts again
  // twice, at the tick's start and half-way.
  const std::uint32_t first = ticks();
  std::map<std::uint32_t, int> restarts;  // by the tick they were seen in
  UI before = latchedCounter();
  std::uint32_t tick = first;
  for (int i = 0; i < 300000 && tick < first + 12; ++i) {
    UI c = latchedCounter();
    tick = ticks();
    if (c > before) ++restarts[tick];
    before = c;
  }
  ASSERT_EQ(tick, first + 12);
  for (std::uint32_t t = first + 1; t < first + 12; ++t) EXPECT_EQ(restarts[t], 2) << "tick " << t;
}

// The running counter, without a latch, gives its bytes as they are at
// each read; the other control words leave channel 0 as the BIOS set it.
TEST(Timer, UnlatchedReadsAndOtherControlWordsAreDefined) {
  boot(Clock::Virtual);
  delay(10);
  outp(0x43, 0x34);  // channel 0 to mode 2: ignored
  outp(0x40, 0x12);  // a reload: ignored
  UC low = inp(0x40);   // 10 ms + 2 us: clock 11934, count 41668 = A2C4h
  UC high = inp(0x40);  // 1 us later: 41666 = A2C2h
  EXPECT_EQ(low, 0xC4);
  EXPECT_EQ(high, 0xA2);
  EXPECT_EQ(latchedCounter() >> 8, 0xA2);
  EXPECT_EQ(inp(0x41), 0xFF);  // channels 1 and 2 are not modelled
}

// A loop that polls a clock and does nothing else reaches the next frame
// (each read is a bus cycle), and sees the tick change when it should.
TEST(Timer, PollingLoopsReachTheNextFrame) {
  const testing_support::Poll polls[] = {
      {"peekb 0040:006Ch", [] { return int(peekb(0x40, 0x6C)); }},
      {"int 1Ah", [] { return int(ticks()); }},
      {"biostime", [] { return int(biostime(0, 0)); }},
      {"the PIT", [] { return int(latchedCounter()); }},
  };
  testing_support::expectPollingReachesFrames(polls);

  // Waiting for the first tick by polling ends on the poll that sees it:
  // IRQ 0 comes at 65536 PIT clocks, 1935846058.7 PC ticks.
  boot(Clock::Virtual);
  int n = 0;
  while (peekb(0x40, 0x6C) == 0 && n < 100000) ++n;
  const Ticks firstIrq = (Ticks(65536) * 88616 + 2) / 3;
  EXPECT_GE(now() - kPortTicks, firstIrq);
  EXPECT_LT(now() - 2 * kPortTicks, firstIrq);
}
