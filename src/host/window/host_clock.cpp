#include "host/window/host_clock.h"

#include <cerrno>
#include <ctime>

#include "host/window/stop_signals.h"

namespace host {

std::int64_t MonotonicClock::monotonic() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t MonotonicClock::now() { return (paused() ? pausedSince_ : monotonic()) - pausedTotal_; }

std::int64_t MonotonicClock::sleepUntil(std::int64_t t) {
  std::int64_t at = t + pausedTotal_;  // on the monotonic clock
  if (at < 0) return t;
  timespec ts{time_t(at / 1000000000), long(at % 1000000000)};
  // A signal interrupts the sleep; only a stop signal ends it early.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR && !stopSignalled()) {
  }
  return t;
}

void MonotonicClock::pause() {
  if (!paused()) pausedSince_ = monotonic();
}

void MonotonicClock::resume() {
  if (!paused()) return;
  pausedTotal_ += monotonic() - pausedSince_;
  pausedSince_ = -1;
}

}  // namespace host
