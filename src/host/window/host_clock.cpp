#include "host/window/host_clock.h"

#include <cerrno>
#include <ctime>

#include "host/window/stop_signals.h"

namespace host {

std::int64_t MonotonicClock::now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t MonotonicClock::sleepUntil(std::int64_t t) {
  timespec ts{time_t(t / 1000000000), long(t % 1000000000)};
  // A signal interrupts the sleep; only a stop signal ends it early.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR && !stopSignalled()) {
  }
  return t;
}

}  // namespace host
