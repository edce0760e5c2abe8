// The terminal's host clock: another clock with the time the process was
// stopped (SIGTSTP until SIGCONT) left out. While paused it stands still,
// and afterwards it runs on from where it stood, so that the PC goes on
// where it was instead of racing through the frames of the stopped time.
#pragma once
#include <cstdint>

#include "pc/pc.h"

namespace host::term {

class PausableClock : public pc::HostTime {
 public:
  explicit PausableClock(pc::HostTime& base) : base_(base) {}
  std::int64_t now() override { return (paused() ? pausedSince_ : base_.now()) - pausedTotal_; }
  std::int64_t sleepUntil(std::int64_t t) override { return base_.sleepUntil(t + pausedTotal_) - pausedTotal_; }

  void pause() {
    if (!paused()) pausedSince_ = base_.now();
  }
  void resume() {
    if (!paused()) return;
    pausedTotal_ += base_.now() - pausedSince_;
    pausedSince_ = -1;
  }
  bool paused() const { return pausedSince_ >= 0; }

 private:
  pc::HostTime& base_;
  std::int64_t pausedTotal_ = 0;   // nanoseconds paused before the current pause
  std::int64_t pausedSince_ = -1;  // base_.now() when the current pause began
};

}  // namespace host::term
