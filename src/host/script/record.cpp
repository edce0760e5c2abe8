/*
 * Turns live input, shown frames and jumps of PC time into lines of the input format, and gives
 * recorded jumps back during a replay. Each recording method fills an InputEvent and passes it to
 * add, which appends its text under the lock that text() also takes. Key and mouse events take
 * their frame from stamp_, so that must be set before they arrive, while checks and jumps bring
 * their own.
 */
#include "host/script/record.h"

namespace host {

Recorder::Recorder(const std::string& program) {
  InputScript header;
  header.program = program;
  text_ = writeInputScript(header);  // the header line alone
}

void Recorder::add(const InputEvent& e) {
  // Formatted before the lock is taken, so the mutex covers just the appends and text() cannot see
  // a line without its newline.
  std::string line = writeInputEvent(e);
  std::lock_guard lock(m_);
  text_ += line;
  text_ += '\n';
}

namespace {

InputEvent keyEvent(std::uint64_t frame, InputEvent::Kind kind, const Key* k) {
  InputEvent e;
  e.frame = frame;
  e.kind = kind;
  e.keys = {k};
  return e;
}

}  // namespace

void Recorder::keyMake(int scan, bool extended) {
  // Front ends pass only the table's keys; one without a name could not
  // be replayed, and is left out.
  if (const Key* k = findKeyByScan(scan, extended)) {
    add(keyEvent(stamp_, InputEvent::Down, k));
    held_[extended][k->scan] = true;
  }
}

void Recorder::keyBreak(int scan, bool extended) {
  if (const Key* k = findKeyByScan(scan, extended)) {
    add(keyEvent(stamp_, InputEvent::Up, k));
    held_[extended][k->scan] = false;
  }
}

void Recorder::releaseKeys() {
  // keyBreak clears held_ as it writes each `up`, so a second call in a row adds nothing.
  for (int e = 0; e < 2; ++e)
    for (int s = 1; s < 128; ++s)
      if (held_[e][s]) keyBreak(s, e != 0);
}

void Recorder::typed(const Key* key, bool shift, bool ctrl) {
  if (!key) return;
  InputEvent e = keyEvent(stamp_, InputEvent::Press, key);
  if (shift) e.keys.insert(e.keys.begin(), findKey("LeftShift"));
  // Put in after Shift so that it lands before it: with both, the order is LeftCtrl, LeftShift,
  // key.
  if (ctrl) e.keys.insert(e.keys.begin(), findKey("LeftCtrl"));
  add(e);
}

void Recorder::mouseMoveTo(int x, int y) {
  InputEvent e;
  e.frame = stamp_;
  e.kind = InputEvent::Move;
  e.x = x;
  e.y = y;
  add(e);
}

void Recorder::mouseButtons(unsigned buttons) {
  InputEvent e;
  e.frame = stamp_;
  e.kind = InputEvent::Buttons;
  // Keeps the three button bits the format has: 9 (binary 1001) is recorded as 1.
  e.buttons = buttons & 7;
  add(e);
}

void Recorder::shown(std::uint64_t frame, const std::uint8_t* video, const std::uint8_t* dac) {
  InputEvent e;
  e.frame = frame;
  e.kind = InputEvent::Check;
  e.screenCrc = screenCrc_(video);
  e.dacCrc = crc32(dac, kPaletteBytes);
  add(e);
}

void Recorder::jumped(const pc::TimeJump& j) {
  InputEvent e;
  e.frame = j.frame;
  e.kind = InputEvent::Jump;
  e.ticks = j.ticks;
  if (j.point == pc::TimeJump::Boot) e.jumpAt = InputEvent::AtBoot;
  else if (!j.handsOverFrame) {
    e.jumpAt = InputEvent::AtRetrace;
    e.retrace = j.retrace;
  }
  add(e);
}

std::string Recorder::text() const {
  std::lock_guard lock(m_);
  return text_;
}

JumpReplay::JumpReplay(std::vector<InputEvent> jumps) : jumps_(std::move(jumps)) {}

pc::Ticks JumpReplay::jumpAt(const pc::TimeJump& at) {
  // Only the jump at next_ is compared, so one whose point has not come holds back those behind
  // it. 0 means no jump here.
  if (next_ >= jumps_.size()) return 0;
  const InputEvent& j = jumps_[next_];
  bool here = false;
  switch (j.jumpAt) {
    case InputEvent::AtBoot: here = at.point == pc::TimeJump::Boot; break;
    case InputEvent::AtFrame: here = at.point == pc::TimeJump::Retrace && at.handsOverFrame && at.frame == j.frame; break;
    case InputEvent::AtRetrace:
      here = at.point == pc::TimeJump::Retrace && !at.handsOverFrame && at.retrace == j.retrace;
      break;
  }
  if (!here) return 0;
  ++next_;
  return j.ticks;
}

std::vector<InputEvent> jumpsOf(const std::vector<InputEvent>& events) {
  std::vector<InputEvent> out;
  for (const InputEvent& e : events)
    if (e.kind == InputEvent::Jump) out.push_back(e);
  return out;
}

}  // namespace host
