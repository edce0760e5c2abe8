// A sink that presses the capture tool's default keys at the frames the tool
// presses them: a key for frame n enters the buffer just after frame n-1 is
// handed over (n = 0: at the switch to mode 13h).
#pragma once
#include <cstdint>

#include "host/common/capture_options.h"
#include "pc/pc.h"

namespace bench_support {

struct DefaultKeys : pc::Sink {
  void modeSet(int mode) override {
    if (mode == 0x13) press(0);
  }
  void frame(const pc::Frame& f) override { press(f.number + 1); }

 private:
  static void press(std::uint64_t n) {
    for (auto k : host::kDefaultKeys)
      if (k == n) pc::pushKey(' ');
  }
};

}  // namespace bench_support
