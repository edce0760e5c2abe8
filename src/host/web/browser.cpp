#include "host/web/browser.h"

#include <cmath>

namespace web {
namespace {

// The PC's clock on the page's running clock. The PC sleeps once per
// displayed frame, at the retrace start, and every sleep returns to the
// browser's event loop: the page draws and takes keys between frames.
class BrowserTime : public pc::HostTime {
 public:
  std::int64_t now() override { return std::llround(web_now_ms() * 1e6); }
  // The page wakes the program at a display refresh, up to a refresh after
  // t: the time it woke is read and reported, so that the PC excuses it.
  std::int64_t sleepUntil(std::int64_t t) override {
    web_sleep_until_ms(double(t) / 1e6);
    return now();
  }
};

}  // namespace

pc::HostTime& browserTime() {
  static BrowserTime time;
  return time;
}

}  // namespace web
