// The input format: a program's input as events stamped by frame, one a
// line, which the capture tool plays (--input) and a live session's record
// is written in. docs/capture.md gives the grammar; in short:
//
//   vgademo-input 1 program hello toolkit 1.0.0
//   # a comment
//   700 press Space
//   900 down Left
//   960 up Left
//   990 text "Hi!"
//   1000 move 160 100
//   1000 buttons left
//   1001 check 7dc291ab ff44cf88
//   1200 jump 35245000
//
// Events take effect at their frame's start: just after frame n-1 is handed
// over (frame 0's when mode 13h is entered), as ScriptedRun presses keys.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/keys.h"
#include "pc/front_end.h"

namespace host {

inline constexpr int kInputFormatVersion = 1;
inline constexpr std::string_view kInputMagic = "vgademo-input";

// The toolkit's version (the project's VERSION), which a record names.
const char* toolkitVersion();

struct InputEvent {
  enum Kind { Down, Up, Press, Text, Move, Buttons, Check, Jump };
  std::uint64_t frame = 0;
  Kind kind = Press;
  std::vector<const Key*> keys;  // Down, Up, Press: the modifiers, then the key
  std::string text;              // Text: the characters typed
  int x = 0, y = 0;              // Move: picture pixels
  unsigned buttons = 0;          // Buttons: bit 0 left, bit 1 right, bit 2 middle
  std::uint32_t screenCrc = 0, dacCrc = 0;  // Check: the trace's two CRC-32s
  std::int64_t ticks = 0;        // Jump: PC ticks (1/35245 us) PC time moves on by

  bool operator==(const InputEvent&) const = default;
};

struct InputScript {
  std::string program;  // the vgademo_add_program NAME it was made for
  int version = kInputFormatVersion;
  std::string toolkit = toolkitVersion();
  std::vector<InputEvent> events;  // in frame order

  bool operator==(const InputScript&) const = default;
};

// Parses a whole file. On a bad one returns nothing and sets `error` to
// "line N: what is wrong".
std::optional<InputScript> parseInputScript(std::string_view text, std::string& error);
// Parses one event line (no header, no comment); `error` says what is wrong.
std::optional<InputEvent> parseInputEvent(std::string_view line, std::string& error);
// The file, header first, an event a line; parseInputScript gives it back.
std::string writeInputScript(const InputScript& script);
std::string writeInputEvent(const InputEvent& e);

// The file at `path`, parsed; on failure `error` is "PATH: ..." (a line
// number for a bad line).
std::optional<InputScript> readInputFile(const std::string& path, std::string& error);

// What the PC's keyboard controller and mouse are given at a frame's start.
struct InputAction {
  enum Kind { Make, Break, Move, Buttons, Jump };
  Kind kind = Make;
  int scan = 0;
  bool extended = false;
  int x = 0, y = 0;
  unsigned buttons = 0;
  std::int64_t ticks = 0;

  bool operator==(const InputAction&) const = default;
};
// Frame -> its actions, in order.
using InputSchedule = std::map<std::uint64_t, std::vector<InputAction>>;
// Frame -> the screen and DAC CRC-32s it must show.
using FrameChecks = std::map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>>;

// The events as the PC takes them: a press holds its keys for one frame
// (down at its frame, up at the next), a text types each character so,
// one a frame (docs/capture.md). Events of one frame keep the file's order.
InputSchedule expandInput(const std::vector<InputEvent>& events);
FrameChecks checksOf(const std::vector<InputEvent>& events);

// Where actions go: the PC's front-end calls, or a recording fake in tests.
class InputTarget {
 public:
  virtual ~InputTarget() = default;
  virtual bool keyMake(int scan, bool extended) = 0;  // true: a word entered the BIOS buffer
  virtual void keyBreak(int scan, bool extended) = 0;
  virtual void mouseMoveTo(int x, int y) = 0;
  virtual void mouseButtons(unsigned buttons) = 0;
  virtual void jumpTime(std::int64_t ticks) = 0;
  // Every key held goes up (the host's window lost the focus): the PC's
  // pc::releaseKeys. A target that keeps no held state does nothing.
  virtual void releaseKeys() {}
};
// The PC (pc::keyMake, ...). The PC has no call yet that moves its clock
// on from outside, so a jump is counted (timeJumpsIgnored) and not applied.
InputTarget& pcInput();
std::uint64_t timeJumpsIgnored();

// Gives `target` the actions `schedule` has for frame n; returns how many
// words entered the BIOS buffer.
int applyInput(const InputSchedule& schedule, std::uint64_t n, InputTarget& target);

}  // namespace host
