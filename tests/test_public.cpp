// PUBLIC: memory fills and copies, the refresh-paced Delay measured in the
// PC's virtual time to the tick, and the beep as the speaker hears it.
#include <vgademo/public.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/front_end.h"

namespace {

constexpr size_t kGuard = 64;
constexpr UC kGuardByte = 0xA5;

// A buffer with kGuard bytes of kGuardByte before and after `size` bytes of
// a pattern that is never 0 or kGuardByte.
std::vector<UC> guarded(size_t size) {
  std::vector<UC> b(size + 2 * kGuard, kGuardByte);
  for (size_t i = 0; i < size; ++i) b[kGuard + i] = UC(1 + i % 160);
  return b;
}

TEST(Public, MemSetSetsExactlySizeBytes) {
  for (UI size : {UI(0), UI(1), UI(2), UI(7), UI(kPaletteBytes), UI(65535)}) {
    SCOPED_TRACE(size);
    const size_t room = 65536;  // one byte more than any 16-bit size
    std::vector<UC> buf = guarded(room), before = buf;
    _MemSet(buf.data() + kGuard, 0xEE, size);
    for (size_t i = 0; i < buf.size(); ++i) {
      bool inside = i >= kGuard && i < kGuard + size;
      ASSERT_EQ(buf[i], inside ? 0xEE : before[i]) << "byte " << long(i) - long(kGuard);
    }
  }
}

TEST(Public, MemCpyCopiesExactlySizeBytesAndLeavesTheSource) {
  for (UI size : {UI(0), UI(1), UI(3), UI(48), UI(kPaletteBytes), UI(65535)}) {
    SCOPED_TRACE(size);
    std::vector<UC> src(65535), dst = guarded(65536);
    for (size_t i = 0; i < src.size(); ++i) src[i] = UC(200 + i % 50);  // unlike the pattern
    std::vector<UC> srcBefore = src, before = dst;
    _MemCpy(dst.data() + kGuard, src.data(), size);
    EXPECT_EQ(src, srcBefore);
    for (size_t i = 0; i < dst.size(); ++i) {
      bool inside = i >= kGuard && i < kGuard + size;
      ASSERT_EQ(dst[i], inside ? src[i - kGuard] : before[i]) << "byte " << long(i) - long(kGuard);
    }
  }
}

// Outside the contract: overlapping regions get the bytes the source held
// before the call, in either direction, and nothing beyond the copy changes.
TEST(Public, MemCpyOfOverlappingRegionsCopiesTheSourceAsItWas) {
  struct Case {
    size_t dest, src;
    UI size;
  };
  for (const Case c : {Case{5, 0, 100}, Case{0, 5, 100}, Case{1, 0, 299}, Case{0, 1, 299}, Case{7, 7, 50}}) {
    SCOPED_TRACE(testing::Message() << "dest +" << c.dest << ", src +" << c.src << ", " << c.size << " bytes");
    std::vector<UC> buf = guarded(300);
    std::vector<UC> want = buf;
    std::copy(buf.begin() + long(kGuard + c.src), buf.begin() + long(kGuard + c.src + c.size),
              want.begin() + long(kGuard + c.dest));
    _MemCpy(buf.data() + kGuard + c.dest, buf.data() + kGuard + c.src, c.size);
    EXPECT_EQ(buf, want);
  }
}

// --- Delay ------------------------------------------------------------------

// The reference for Delay, written from the hardware: port 61h bit 4 is 1
// during every odd half period of the refresh toggle, and the program reads
// the port once per microsecond (one bus cycle), so the reads fall on a
// 1 us grid from the call on. A tick reads until it sees 0, then until it
// sees 1. Returns the PC time at which `ticks` ticks are over.
pc::Ticks delayEnd(pc::Ticks t, long ticks) {
  auto bit4 = [](pc::Ticks at) { return (at / pc::kToggleTicks) % 2 == 1; };
  for (long i = 0; i < ticks; ++i) {
    while (bit4(t)) t += pc::kPortTicks;  // each read takes one bus cycle
    t += pc::kPortTicks;                  // the read that saw 0
    while (!bit4(t)) t += pc::kPortTicks;
    t += pc::kPortTicks;                  // the read that saw 1
  }
  return t;
}

// Moves the PC clock by `us` microseconds of unrelated port reads, to start
// a Delay at another phase of the toggle.
void spendUs(int us) {
  for (int i = 0; i < us; ++i) pc::inp(0x80);
}

TEST(Public, DelayBelowFiveReadsNoPort) {
  pc::boot(pc::Clock::Virtual);
  spendUs(7);
  pc::Ticks t = pc::now();
  for (UI ms : {UI(0), UI(1), UI(2), UI(3), UI(4)}) Delay(ms);
  EXPECT_EQ(pc::now(), t);
}

TEST(Public, DelayWaitsMSecOverFiveTicksFromAnyPhase) {
  struct Case {
    UI mSec;
    long ticks;
  };
  const Case cases[] = {{5, 1}, {9, 1}, {10, 2}, {14, 2}, {25, 5}, {100, 20}, {65535, 13107}};
  // Start phases over a whole toggle period (31 us), and a start read
  // exactly on a change of the toggle.
  for (int phase = 0; phase <= 31; ++phase) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "Delay(" << c.mSec << ") after " << phase << " us");
      pc::boot(pc::Clock::Virtual);
      spendUs(phase);
      pc::Ticks start = pc::now();
      Delay(c.mSec);
      ASSERT_EQ(pc::now(), delayEnd(start, c.ticks));
    }
  }
  pc::boot(pc::Clock::Virtual);
  EXPECT_EQ(pc::now() % pc::kToggleTicks, 0) << "a start on a toggle change";
  Delay(5);
  EXPECT_EQ(pc::now(), delayEnd(0, 1));
}

// The same in closed form: a tick ends one read after the first read at or
// after a rising edge of the toggle, so every tick after the first lasts one
// toggle period (30.17 us) moved to the 1 us grid: 30 or 31 us, and n of them
// add up to n periods to within one read.
TEST(Public, DelayTicksAfterTheFirstLastOneTogglePeriodOnThePollGrid) {
  const pc::Ticks period = 2 * pc::kToggleTicks;
  for (int phase = 0; phase < 31; phase += 5) {
    SCOPED_TRACE(phase);
    pc::boot(pc::Clock::Virtual);
    spendUs(phase);
    pc::Ticks start = pc::now();
    // First rising edge the first tick can see: the next one if the toggle
    // reads 0 at the start, otherwise the one after the next falling edge.
    pc::Ticks half = start / pc::kToggleTicks;
    pc::Ticks firstEdge = (half % 2 == 0 ? half + 1 : half + 2) * pc::kToggleTicks;
    auto onGrid = [start](pc::Ticks at) {  // first read starting at or after `at`
      return start + (at - start + pc::kPortTicks - 1) / pc::kPortTicks * pc::kPortTicks;
    };
    pc::Ticks prev = start;
    for (long n = 1; n <= 200; ++n) {
      Delay(5);
      pc::Ticks end = pc::now();
      ASSERT_EQ(end, onGrid(firstEdge + (n - 1) * period) + pc::kPortTicks) << "tick " << n;
      if (n > 1) {
        pc::Ticks d = end - prev;
        ASSERT_TRUE(d == 30 * pc::kTicksPerUs || d == 31 * pc::kTicksPerUs) << "tick " << n << ": " << d;
      }
      prev = end;
    }
    pc::Ticks last199 = pc::now() - (onGrid(firstEdge) + pc::kPortTicks);
    EXPECT_LE(std::abs(last199 - 199 * period), pc::kPortTicks);
  }
}

TEST(Public, DelayOf65535LastsAbout395Ms) {
  pc::boot(pc::Clock::Virtual);
  Delay(65535);
  EXPECT_NEAR(pc::seconds(), 13107 * 2 * 15.0857e-6, 31e-6);
}

// --- beep -------------------------------------------------------------------

struct Speaker : pc::Sink {
  struct Call {
    unsigned hz;
    pc::Ticks at;
  };
  std::vector<Call> calls;
  void speaker(unsigned hz) override { calls.push_back({hz, pc::now()}); }
};

TEST(Public, BeepSoundsTheToneForDlyMilliseconds) {
  Speaker spk;
  pc::boot(pc::Clock::Virtual, &spk);
  spendUs(3);
  pc::Ticks t = pc::now();
  beep(440, 250);
  ASSERT_EQ(spk.calls.size(), 2u);
  EXPECT_EQ(spk.calls[0].hz, 440u);
  EXPECT_EQ(spk.calls[0].at, t);
  EXPECT_EQ(spk.calls[1].hz, 0u);
  EXPECT_EQ(spk.calls[1].at, t + 250 * 1000 * pc::kTicksPerUs);
  EXPECT_EQ(pc::now(), spk.calls[1].at);
}

// A frequency below 1 sounds nothing and a length below 1 waits nothing;
// the speaker is silent afterwards either way.
TEST(Public, BeepWithoutAToneOrALengthLeavesTheSpeakerSilent) {
  struct Case {
    SI herz, dly;
    size_t calls;
    pc::Ticks wait;
  };
  const Case cases[] = {{1000, 0, 2, 0}, {1000, -5, 2, 0}, {0, 10, 1, 10}, {-440, 10, 1, 10}, {32767, 32767, 2, 32767}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "beep(" << c.herz << ", " << c.dly << ")");
    Speaker spk;
    pc::boot(pc::Clock::Virtual, &spk);
    beep(c.herz, c.dly);
    ASSERT_EQ(spk.calls.size(), c.calls);
    if (c.calls == 2) {
      EXPECT_EQ(spk.calls[0].hz, unsigned(c.herz));
    }
    EXPECT_EQ(spk.calls.back().hz, 0u);
    EXPECT_EQ(pc::now(), c.wait * 1000 * pc::kTicksPerUs);
  }
}

}  // namespace
