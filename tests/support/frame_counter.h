// A sink that only counts the frames handed over and keeps the time of the
// last one: for runs too long to record every frame.
#pragma once
#include <cstdint>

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

}  // namespace testing_support
