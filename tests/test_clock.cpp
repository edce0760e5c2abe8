// The PC's clock: virtual runs that repeat exactly, and real time that
// never runs behind the host and sleeps when it is ahead.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "pc/front_end.h"
#include "support/recorder.h"

using namespace pc;
using testing_support::Recorder;

TEST(Clock, TwoVirtualRunsGiveIdenticalFrames) {
  auto run = [] {
    Recorder rec;
    rec.keysAt[5] = 2;
    boot(Clock::Virtual, &rec);
    int10(0x13);
    for (int n = 0; n < 12; ++n) {
      for (int i = 0; i < 100; ++i) video()[(n * 997 + i * 31 + pc::rand()) % kScreenBytes] = UC(pc::rand());
      outp(0x3C8, UC(n));
      waitPort(0x3DA, 0x08, 0x08);
      waitPort(0x3DA, 0x08, 0x00);
      for (int i = 0; i < 30; ++i) outp(0x3C9, UC(pc::rand()));
      while (kbhit()) getch();
    }
    std::vector<std::tuple<std::uint64_t, Ticks, std::uint32_t, std::uint32_t, std::array<UC, kPaletteBytes>>> t;
    for (auto& f : rec.frames) t.emplace_back(f.number, f.time, f.dacWrites, f.screenCrc, f.dac);
    return t;
  };
  auto a = run();
  auto b = run();
  EXPECT_EQ(a.size(), 12u);
  EXPECT_EQ(a, b);
}

TEST(Clock, RealTimeNeverRunsBehindTheHost) {
  boot(Clock::RealTime);
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the program "computes"
  for (int i = 0; i < 200; ++i) inp(0x61);
  double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds(), 0.030);
  EXPECT_LE(seconds(), host + 0.003);
}

TEST(Clock, RealTimeSleepsWhenAhead) {
  boot(Clock::RealTime);
  auto start = std::chrono::steady_clock::now();
  delay(60);
  for (int i = 0; i < 200; ++i) inp(0x61);
  double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The PC sleeps at each retrace start: never more than a frame ahead.
  EXPECT_GE(host, 0.060 - ticksToSeconds(kFrameTicks) - 0.0001);
}
