// The real-time clock on a scripted host clock: one look at the host and at
// most one sleep per frame, late wake-ups that never cost a retrace,
// catching up only where the program's own work was late, and the speaker
// held to the host's clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/front_end.h"

using namespace pc;

namespace {

constexpr std::int64_t kMs = 1000000;

std::int64_t nsOf(Ticks t) { return t / kTicksPerUs * 1000 + t % kTicksPerUs * 1000 / kTicksPerUs; }

// A host clock that moves only when told: by the program's "work", and by
// sleeps. A sleep wakes `lateNs` after its deadline, or, with `refreshNs`, at
// the first display refresh (multiples of refreshNs) at or after it, as a
// browser page does.
struct ScriptedHost : HostTime {
  std::int64_t t = 5 * kMs;  // any origin
  std::int64_t lateNs = 0;
  std::int64_t refreshNs = 0;
  int reads = 0;
  std::vector<std::int64_t> deadlines;
  std::int64_t now() override {
    ++reads;
    return t;
  }
  std::int64_t sleepUntil(std::int64_t until) override {
    deadlines.push_back(until);
    if (until > t) t = refreshNs ? (until + refreshNs - 1) / refreshNs * refreshNs : until + lateNs;
    return t;
  }
};

// A frame as the demo's scenes spend it: the retrace wait of _WaitRetrace, a
// palette load, a millisecond counted on port 61h, a look at the keyboard.
void demoFrame() {
  waitPort(0x3DA, 0x08, 0x08);
  waitPort(0x3DA, 0x08, 0x00);
  outp(0x3C8, 0);
  for (int i = 0; i < kPaletteBytes; ++i) outp(0x3C9, UC(i & 63));
  for (int i = 0; i < 66; ++i) waitPort(0x61, 0x10, (i & 1) ? 0x10 : 0x00);
  kbhit();
}

struct HostAtFrames : Sink {
  ScriptedHost* host = nullptr;
  std::int64_t drawNs = 0;  // what drawing a frame costs the host
  struct Seen {
    std::uint64_t number;
    Ticks time;
    int reads;
    std::size_t sleeps;
    std::int64_t hostNs;
  };
  std::vector<Seen> frames;
  std::vector<std::pair<unsigned, std::int64_t>> tones;  // tone, host time of the change
  void frame(const Frame& f) override {
    frames.push_back({f.number, f.time, host->reads, host->deadlines.size(), host->t});
    host->t += drawNs;
  }
  void speaker(unsigned hz) override { tones.emplace_back(hz, host->t); }
};

struct RealTimeClock : testing::Test {
  ScriptedHost host;
  HostAtFrames sink;
  std::int64_t start = 0;
  void SetUp() override { restart(); }
  void restart() {
    host = ScriptedHost{};
    sink = HostAtFrames{};
    sink.host = &host;
    start = host.t;
    boot(Clock::RealTime, &sink, &host);
    int10(0x13);
  }
  std::int64_t hostNs() const { return host.t - start; }
  void expectFramesInOrder() {
    for (std::size_t i = 0; i < sink.frames.size(); ++i) EXPECT_EQ(sink.frames[i].number, i);
  }
};

// PC time after `frames` demo frames in virtual time.
Ticks virtualTimeOf(int frames) {
  boot(Clock::Virtual);
  int10(0x13);
  for (int n = 0; n < frames; ++n) demoFrame();
  return now();
}

TEST_F(RealTimeClock, OneLookAtTheHostAndOneSleepPerFrame) {
  sink.drawNs = 300000;
  for (int n = 0; n < 100; ++n) demoFrame();
  ASSERT_EQ(sink.frames.size(), 100u);
  expectFramesInOrder();
  for (std::size_t i = 1; i < sink.frames.size(); ++i) {
    EXPECT_EQ(sink.frames[i].reads - sink.frames[i - 1].reads, 1) << "frame " << i;
    EXPECT_EQ(sink.frames[i].sleeps - sink.frames[i - 1].sleeps, 1u) << "frame " << i;
  }
  // Each sleep ends at its retrace start on the host's clock ...
  for (auto& f : sink.frames) EXPECT_EQ(f.hostNs - start, nsOf(f.time));
  // ... and the drawing (0.3 ms a frame) is made up by the next sleep: PC
  // time moved exactly as in virtual time.
  Ticks end = now();
  EXPECT_EQ(end, virtualTimeOf(100));
}

struct WakeUps {
  const char* name;
  std::int64_t lateNs;
  std::int64_t refreshNs;
};
constexpr WakeUps kLateHosts[] = {
    {"60 Hz refresh", 0, 16666667}, {"30 Hz refresh", 0, 33333333}, {"5 ms late", 5 * kMs, 0}};

TEST_F(RealTimeClock, LateWakeUpsNeverCostTheDemoARetrace) {
  // A program that only waits for retraces, on hosts whose wake-ups come up
  // to 33 ms late: far longer than the 63.6 us of the retrace, and longer
  // than a frame.
  const int kFrames = 60 * 70;  // a minute of PC time
  boot(Clock::Virtual);
  int10(0x13);
  for (int n = 0; n < kFrames; ++n) {
    waitPort(0x3DA, 0x08, 0x08);
    waitPort(0x3DA, 0x08, 0x00);
  }
  const Ticks everyRetraceSeen = now();
  for (const WakeUps& w : kLateHosts) {
    SCOPED_TRACE(w.name);
    restart();
    host.lateNs = w.lateNs;
    host.refreshNs = w.refreshNs;
    const std::int64_t lateMost = w.refreshNs ? w.refreshNs : w.lateNs;
    for (int n = 0; n < kFrames; ++n) {
      waitPort(0x3DA, 0x08, 0x08);
      waitPort(0x3DA, 0x08, 0x00);
    }
    // Every wait ended at the retrace it waited for: none passed unseen.
    ASSERT_EQ(sink.frames.size(), std::size_t(kFrames));
    Ticks end = now();
    EXPECT_EQ(end, everyRetraceSeen);
    expectFramesInOrder();
    // PC time is held to the host: behind it by no more than the lateness
    // of a wake-up, at every frame, so it never drifts.
    for (auto& f : sink.frames) {
      ASSERT_GE(f.hostNs - start, nsOf(f.time)) << "frame " << f.number;
      ASSERT_LE(f.hostNs - start, nsOf(f.time) + lateMost) << "frame " << f.number;
    }
    EXPECT_NEAR(ticksToSeconds(end) * 1e9 / double(hostNs()), 1.0, 0.001);
  }
}

TEST_F(RealTimeClock, WorkLongerThanAFrameLetsRetracesPass) {
  // A program whose own work takes 20 ms a frame, then waits for the next
  // retrace: on a punctual host, as on a PC that slow, every other retrace
  // passes unseen. On a host that wakes at display refreshes its waits for
  // the retrace overlap the wake-ups' lateness: it sees no fewer, and still
  // no more than one per 20 ms of its work.
  const std::int64_t kWorkNs = 20 * kMs;
  std::size_t seenOnPunctualHost = 0;
  for (const WakeUps& w : {WakeUps{"punctual", 0, 0}, kLateHosts[0], kLateHosts[1]}) {
    SCOPED_TRACE(w.name);
    restart();
    host.lateNs = w.lateNs;
    host.refreshNs = w.refreshNs;
    std::size_t seen = 0;
    while (seconds() < 10) {
      waitPort(0x3DA, 0x08, 0x08);
      waitPort(0x3DA, 0x08, 0x00);
      ++seen;
      host.t += kWorkNs;
      ASSERT_LT(seen, 10000u) << "PC time stood still";
    }
    if (w.refreshNs == 0) {
      seenOnPunctualHost = seen;
      EXPECT_NEAR(double(seen) / double(sink.frames.size()), 0.5, 0.01) << seen << " of " << sink.frames.size();
    } else {
      EXPECT_GE(seen, seenOnPunctualHost);
      EXPECT_LE(double(seen), double(hostNs()) / double(kWorkNs) + 1);
    }
    expectFramesInOrder();
    // PC time is held to the host: behind it by no more than the work of a
    // frame and a wake-up's lateness.
    const std::int64_t lateMost = w.refreshNs ? w.refreshNs : w.lateNs;
    for (auto& f : sink.frames) {
      ASSERT_GE(f.hostNs - start, nsOf(f.time)) << "frame " << f.number;
      ASSERT_LE(f.hostNs - start, nsOf(f.time) + kWorkNs + lateMost + kMs) << "frame " << f.number;
    }
    EXPECT_NEAR(seconds() * 1e9 / double(hostNs()), 1.0, 0.005);
  }
}

TEST_F(RealTimeClock, CatchesUpOnlyWhereTheProgramsOwnWorkWasLate) {
  struct Case {
    std::int64_t workNs;
    bool catchesUp;
  };
  // Work that still ends before the next retrace is made up by its sleep;
  // work of several frames moves PC time to the host's.
  for (Case c : {Case{10 * kMs, false}, Case{100 * kMs, true}, Case{1000 * kMs, true}}) {
    SCOPED_TRACE(c.workNs);
    restart();
    for (int n = 0; n < 3; ++n) demoFrame();
    host.t += c.workNs;  // the program computes, touching no hardware
    for (int n = 0; n < 3; ++n) demoFrame();
    EXPECT_LE(hostNs() - nsOf(now()), 1 * kMs);
    if (c.catchesUp) {
      // Frames whose retraces passed during the work are handed over at
      // once, none lost; then the sleeps go on to the retrace deadlines.
      EXPECT_GT(sink.frames.size(), 6u);
      EXPECT_EQ(host.deadlines.back() - start, nsOf(sink.frames.back().time));
    } else {
      Ticks end = now();
      EXPECT_EQ(end, virtualTimeOf(6));
    }
    expectFramesInOrder();
  }
}

TEST_F(RealTimeClock, SpeakerChangesWaitForTheHostToReachThem) {
  for (int n = 0; n < 2; ++n) demoFrame();
  sound(440);
  delay(250);
  nosound();
  ASSERT_EQ(sink.tones.size(), 2u);
  // The tone lasts its 250 ms on the host's clock too, not up to a frame
  // less, though the PC only sleeps at retraces otherwise.
  EXPECT_NEAR(double(sink.tones[1].second - sink.tones[0].second), 250.0 * kMs, 1000.0);
  EXPECT_EQ(sink.tones[1].first, 0u);
}

TEST(RealTimeBoot, VirtualTimeNeverLooksAtTheHost) {
  ScriptedHost host;
  boot(Clock::Virtual, nullptr, &host);
  int10(0x13);
  for (int n = 0; n < 10; ++n) demoFrame();
  EXPECT_EQ(host.reads, 0);
  EXPECT_TRUE(host.deadlines.empty());
}

}  // namespace
