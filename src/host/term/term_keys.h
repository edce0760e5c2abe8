// Keys and the mouse from a terminal in raw mode. A terminal sends bytes:
// characters, control bytes, and escape sequences for the other keys and for
// its mouse reports. KeyDecoder turns them into key events named as the key
// table names the PC's keys (with Shift, Ctrl and Alt, and press, repeat or
// release where the terminal tells it) and into mouse reports in cells.
// HeldKeys turns key events into the make and break codes the keyboard
// controller sees, modifiers included, and gives a key whose release the
// terminal does not report a break of its own a few frames later.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/term/term_render.h"

namespace host::term {

// The names of the keys, as the key table spells them. A printable key is
// named by its unshifted US character ("a", "1", ";"), except Space.
namespace key {
inline constexpr std::string_view kSpace = "Space", kEnter = "Enter", kEscape = "Escape",
                                  kBackspace = "Backspace", kTab = "Tab";
inline constexpr std::string_view kLeft = "Left", kRight = "Right", kUp = "Up", kDown = "Down";
inline constexpr std::string_view kHome = "Home", kEnd = "End", kPageUp = "PageUp", kPageDown = "PageDown",
                                  kInsert = "Insert", kDelete = "Delete";
inline constexpr std::string_view kF1 = "F1", kF2 = "F2", kF3 = "F3", kF4 = "F4", kF5 = "F5", kF6 = "F6",
                                  kF7 = "F7", kF8 = "F8", kF9 = "F9", kF10 = "F10", kF11 = "F11", kF12 = "F12";
inline constexpr std::string_view kLeftShift = "LeftShift", kLeftCtrl = "LeftCtrl", kLeftAlt = "LeftAlt",
                                  kRightShift = "RightShift", kRightCtrl = "RightCtrl", kRightAlt = "RightAlt",
                                  kCapsLock = "CapsLock";
// Ctrl+C: the terminal's way out. No PC key: it reaches the PC at no level.
inline constexpr std::string_view kInterrupt = "Interrupt";
}  // namespace key

// Modifier bits of a key event.
inline constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4;

enum class KeyAction { Press, Repeat, Release };

struct KeyEvent {
  std::string_view name;  // one of key::*, or a printable key's name ("a")
  unsigned mods = 0;      // kShift | kCtrl | kAlt
  KeyAction action = KeyAction::Press;
  char ch = 0;            // the printable character the terminal sent, if it sent one
  // The terminal reports this key's release (the keyboard protocol is on):
  // no break is to be made up for it.
  bool releaseReported = false;
  bool operator==(const KeyEvent&) const = default;
};

// A mouse report: the cell under the pointer (0-based, the terminal's
// top left at 0, 0) and the buttons held (bit 0 left, 1 right, 2 middle).
struct MouseReport {
  int col = 0, row = 0;
  unsigned buttons = 0;
  bool operator==(const MouseReport&) const = default;
};

// What the decoder reads: a key, a mouse report, or the terminal's
// window losing the focus (focus reporting), after which no release of the
// keys held then may come.
struct TermInput {
  enum class Kind { Key, Mouse, FocusLost } kind;
  KeyEvent key;
  MouseReport mouse;
};

// The US layout's printable keys: the key a character is typed on and
// whether Shift is needed. To be served by the one key table
// (host/common/keys.h) once it has the characters; empty name for a
// character no US key types.
struct CharKey {
  std::string_view name;
  bool shift = false;
};
CharKey usKeyForChar(char c);
// The character a printable key types (0: none, or not printable).
char usCharForKey(std::string_view name, bool shift);

// Bytes to events. An escape sequence may arrive split over reads; an Esc
// alone at the end of a read is the Esc key, as terminals send a sequence
// in one piece. Non-ASCII characters (UTF-8) type no key of the US layout
// and are dropped.
class KeyDecoder {
 public:
  std::vector<TermInput> feed(const char* bytes, std::size_t n);
  // The terminal answered the keyboard protocol's query with flags that
  // report key releases.
  bool releasesReported() const { return releases_; }

 private:
  enum class State { Ground, Escape, Csi, Ss3 };
  void sequence(char final, std::vector<TermInput>& out);
  void key(std::string_view name, unsigned mods, KeyAction action, char ch, std::vector<TermInput>& out);
  void byte(unsigned char b, unsigned mods, std::vector<TermInput>& out);

  State state_ = State::Ground;
  std::string params_;  // parameter and intermediate bytes of the sequence
  bool tooLong_ = false;
  bool altSequence_ = false;  // an ESC before the sequence's own: Alt
  bool releases_ = false;
  unsigned buttons_ = 0;
};

// The picture pixel at the middle of a terminal cell, in the layout the
// renderer draws (x 0..319, y 0..199 over the picture; beyond that outside
// it). `valid` false when no picture is shown (a too-small terminal).
struct Point {
  int x = 0, y = 0;
  bool valid = false;
  bool operator==(const Point&) const = default;
};
Point picturePoint(const CellLayout& layout, int col, int row);

// --- To the keyboard controller ---------------------------------------------

// A key's set-1 scan code, and whether an E0h prefix goes before it.
struct ScanCode {
  int scan = 0;
  bool extended = false;
  bool operator==(const ScanCode&) const = default;
};
// The scan code of the key named `name`, from the one key table
// (host/common/keys.h); none for a name the PC has no key for.
std::optional<ScanCode> scanCodeFor(std::string_view name);

struct ScanStep {
  ScanCode code;
  bool make = true;  // false: the break
  bool operator==(const ScanStep&) const = default;
};

// Which keys are down, as the terminal lets us know it. A press makes the
// key, and before it each modifier of the event that is not down already
// (LeftShift, LeftCtrl, LeftAlt); a repeat makes it again (typematic, as
// the host delivers it); a release breaks it, and a modifier made around
// keys goes up with the last key held that needs it. A key whose release the terminal does not report is broken after
// kHoldFrames frames without a repeat: long enough that a key the
// terminal repeats stays down between its repeats.
class HeldKeys {
 public:
  static constexpr int kHoldFrames = 8;  // 114 ms at 70 frames a second
  void feed(const KeyEvent& e, std::vector<ScanStep>& out);
  // A frame has passed: the breaks that are due.
  void frame(std::vector<ScanStep>& out);
  // Every key is up without a break of ours (the PC was told so at once:
  // pc::releaseKeys).
  void forget();

 private:
  struct Held {
    ScanCode code;
    unsigned mods = 0;   // the event's
    unsigned needs = 0;  // its modifiers and the one it is itself
    int framesLeft = -1;    // -1: until its release is reported
  };
  void release(std::size_t i, std::vector<ScanStep>& out);
  std::vector<Held> held_;
  // Per modifier (Shift, Ctrl, Alt): the held keys that need it, and
  // whether its left key's make is ours (made around a key) rather than
  // the key's own.
  unsigned modsDown_[3] = {0, 0, 0};
  bool wrapped_[3] = {false, false, false};
};


}  // namespace host::term
