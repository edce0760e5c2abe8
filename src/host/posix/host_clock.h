// The host's monotonic clock for the real-time PC, straight from POSIX: an
// absolute sleep (no clock read before it, as std::this_thread::sleep_until
// makes) that a stop signal cuts short, so that the program ends at once.
// An absolute sleep wakes within the scheduler's latency of its deadline,
// microseconds: it reports the deadline as its wake-up, saving a read.
// It leaves out the time spent paused: while paused it stands still, and the
// PC goes on afterwards where it was instead of racing to catch up.
#pragma once
#include <cstdint>

#include "pc/front_end.h"

namespace host {

class MonotonicClock : public pc::HostTime {
 public:
  std::int64_t now() override;
  std::int64_t sleepUntil(std::int64_t t) override;

  void pause();   // now() stands still from here
  void resume();  // and runs on from where it stood
  bool paused() const { return pausedSince_ >= 0; }

 private:
  static std::int64_t monotonic();

  std::int64_t pausedTotal_ = 0;   // nanoseconds paused before the current pause
  std::int64_t pausedSince_ = -1;  // monotonic() when the current pause began
};

}  // namespace host
