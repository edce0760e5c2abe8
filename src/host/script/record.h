// A live session's record, and its replay's jumps of PC time.
//
// The record is the input format (input_script.h): the header naming the
// program and the toolkit's version, then, in the order they happened,
// every live input event stamped by the frame at whose start a script
// would apply it, every jump of PC time real time forced (with its point),
// and a check line for every frame shown. It is kept as text in memory and
// taken out once, whole, by the runner at every way out.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/script/crc32.h"
#include "host/script/input_script.h"
#include "pc/front_end.h"

namespace host {

class Recorder final : public pc::TimeJumps {
 public:
  explicit Recorder(const std::string& program);

  // The frame a live event taken now is stamped with: 0 during the mode
  // switch to 13h and before it, n+1 during frame n's hand-over.
  void stampFrom(std::uint64_t frame) { stamp_ = frame; }
  void keyMake(int scan, bool extended);
  void keyBreak(int scan, bool extended);
  // Every key held goes up (the host's window lost the focus): an `up` for
  // each key the record holds down, in the PC's order (pc::releaseKeys:
  // plain keys by scan code, then grey keys), which a replay gives as the
  // same breaks.
  void releaseKeys();
  // A character entered straight into the BIOS buffer (the old path):
  // its key pressed, with Shift or Ctrl held when asked.
  void typed(const Key* key, bool shift, bool ctrl = false);
  void mouseMoveTo(int x, int y);
  void mouseButtons(unsigned buttons);
  // Frame n as shown: its check line.
  void shown(std::uint64_t frame, const std::uint8_t* video, const std::uint8_t* dac);
  void jumped(const pc::TimeJump& j) override;

  // The record so far (from any thread).
  std::string text() const;

 private:
  void add(const InputEvent& e);
  mutable std::mutex m_;
  std::string text_;
  std::uint64_t stamp_ = 0;
  bool held_[2][128] = {};  // [extended][scan]: down in the record
  ScreenCrc screenCrc_;
};

// The jump lines of a record, given back to the PC at their points in
// virtual time, in the record's order: a jump applies only where the PC
// reaches its point, after every jump before it has applied.
class JumpReplay final : public pc::TimeJumps {
 public:
  explicit JumpReplay(std::vector<InputEvent> jumps);  // Jump events, in order
  pc::Ticks jumpAt(const pc::TimeJump& at) override;
  std::size_t applied() const { return next_; }
  std::size_t size() const { return jumps_.size(); }

 private:
  std::vector<InputEvent> jumps_;
  std::size_t next_ = 0;
};

// The jump events of a script, in order.
std::vector<InputEvent> jumpsOf(const std::vector<InputEvent>& events);

// Taken once, from either thread: the first call gets true.
class Once {
 public:
  bool first() { return !done_.exchange(true); }

 private:
  std::atomic<bool> done_{false};
};

}  // namespace host
