// The host's monotonic clock for the real-time PC, straight from POSIX: an
// absolute sleep (no clock read before it, as std::this_thread::sleep_until
// makes) that a stop signal cuts short, so that the program ends at once.
#pragma once
#include "pc/pc.h"

namespace host {

class MonotonicClock : public pc::HostTime {
 public:
  std::int64_t now() override;
  void sleepUntil(std::int64_t t) override;
};

}  // namespace host
