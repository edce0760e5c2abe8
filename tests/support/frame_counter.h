// A sink that only counts the frames handed over and keeps the time of the
// last one: for runs too long to record every frame. And the check that a
// loop of one poll and nothing else reaches the frames (the pacing rule).
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "pc/front_end.h"

namespace testing_support {

struct FrameCounter : pc::Sink {
  std::uint64_t frames = 0;
  pc::Ticks last = 0;
  void frame(const pc::Frame& f) override {
    ++frames;
    last = f.time;
  }
};

// Each poll, looped on a fresh virtual PC in mode 13h, hands over two
// frames within 40000 calls (a frame is 14268 bus cycles).
struct Poll {
  const char* name;
  int (*poll)();
};
template <std::size_t N>
void expectPollingReachesFrames(const Poll (&polls)[N]) {
  for (const Poll& p : polls) {
    SCOPED_TRACE(p.name);
    FrameCounter sink;
    pc::boot(pc::Clock::Virtual, &sink);
    pc::int10(0x13);
    int n = 0;
    for (; sink.frames < 2 && n < 40000; ++n) p.poll();
    EXPECT_EQ(sink.frames, 2u);
    EXPECT_LT(n, 40000);
  }
}

}  // namespace testing_support
