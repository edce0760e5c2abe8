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
  void sleepUntil(std::int64_t t) override { web_sleep_until_ms(double(t) / 1e6); }
};

}  // namespace

pc::HostTime& browserTime() {
  static BrowserTime time;
  return time;
}

}  // namespace web
