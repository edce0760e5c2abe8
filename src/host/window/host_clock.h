// The host's monotonic clock for the real-time PC, straight from POSIX: an
// absolute sleep (no clock read before it, as std::this_thread::sleep_until
// makes) that a stop signal cuts short, so that the program ends at once.
// An absolute sleep wakes within the scheduler's latency of its deadline,
// microseconds: it reports the deadline as its wake-up, saving a read.
#pragma once
#include "pc/pc.h"

namespace host {

class MonotonicClock : public pc::HostTime {
 public:
  std::int64_t now() override;
  std::int64_t sleepUntil(std::int64_t t) override;
};

}  // namespace host
