// The standard host clock: std::chrono::steady_clock for reading, and
// std::this_thread::sleep_until for an absolute sleep. Front ends with a
// clock of their own (the window's POSIX clock, the page's running clock)
// pass it to boot instead.
#include <chrono>
#include <thread>

#include "pc/front_end.h"

namespace pc {
namespace {

class StandardHostTime : public HostTime {
 public:
  std::int64_t now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  // sleep_until's wake-up lies within the scheduler's latency of t:
  // microseconds, taken as punctual rather than read.
  std::int64_t sleepUntil(std::int64_t t) override {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t)));
    return t;
  }
};

}  // namespace

HostTime& standardHostTime() {
  static StandardHostTime standard;
  return standard;
}

}  // namespace pc
