// What a key pressed in a real-time front end does, paused or not: the
// one rule of the window and the page, and the table of the keys every
// front end keeps for itself.
//
// The Pause key pauses as the BIOS did: it held the machine inside its
// keyboard interrupt until the next key, which it swallowed, and neither
// key ever entered the keyboard buffer. A shift key alone did not end the
// hold (it only set the BIOS's shift state). Alt+Enter is the front end's
// full-screen switch and never a key for the program, paused or not. A
// key held down (the host's repeat) neither pauses nor ends a pause.
#pragma once
#include <string_view>

namespace host {

// --- The reserved keys ----------------------------------------------------------
// A reserved key reaches the PC at no level: not the keyboard buffer, not
// port 60h, not the held state, and neither does its release. The modifiers
// it names (Alt of Alt+Enter) are ordinary keys: their own make and break
// codes reach the PC before and after. docs/toolkit.md lists the table.
enum class Reserved { None, Pause, FullScreen, Screenshot, Gif, Stop };
enum class FrontEndKind { Window, Terminal, Page };

struct ReservedKey {
  std::string_view keys;  // modifiers and a key name of host/common/keys.h ("Pause": the Pause key)
  Reserved what;
  bool window, terminal, page;  // where it is reserved
};

// Print Screen is the period's key for a picture of the screen, but desktops
// often take it and terminals never send it: F12 is the second. Programs
// of the period seldom read F11 and F12: the 84-key keyboard had none, and
// the BIOS's first read service (int 16h 00h, under the C runtime's getch)
// drops them. The terminal's only way out is Ctrl+C.
inline constexpr ReservedKey kReservedKeys[] = {
    {"Pause", Reserved::Pause, true, false, true},
    {"Alt+Enter", Reserved::FullScreen, true, false, true},
    {"Alt+KeypadEnter", Reserved::FullScreen, true, false, true},
    {"PrintScreen", Reserved::Screenshot, true, false, true},
    {"F12", Reserved::Screenshot, true, true, true},
    {"Shift+PrintScreen", Reserved::Gif, true, false, true},
    {"Shift+F12", Reserved::Gif, true, true, true},
    {"Ctrl+C", Reserved::Stop, false, true, false},
};

struct Modifiers {
  bool shift = false, ctrl = false, alt = false;  // either side
};

// What the key named `key` (a name of host/common/keys.h, or "Pause")
// pressed with `held` is in front end `where`: the entry of kReservedKeys
// whose key it is and whose modifiers are all held, naming the most
// modifiers (Ctrl+F12 is F12, Shift+F12 the GIF key); None: a key for the
// program.
Reserved reservedKey(std::string_view key, Modifiers held, FrontEndKind where);

// --- What a key press does --------------------------------------------------------
enum class KeyAction {
  None,        // nothing (a modifier alone, a repeat where it means nothing)
  ToProgram,   // to the PC
  FullScreen,  // the full-screen switch
  Pause,       // the PC stands still
  Resume,      // the pause ends; the key is swallowed
  Screenshot,  // the frame on screen into a picture file; the PC sees nothing
  Gif,         // the last seconds as a GIF; the PC sees nothing
};

struct KeyPress {
  int code;          // host::pcKeyCode of the key's name: -1 a modifier alone, 0 a key of no other code
  bool pauseKey;     // the Pause key
  bool fullScreen;   // Alt+Enter
  bool repeat;       // the host's auto-repeat
  bool screenshot = false, gif = false;  // the screenshot keys (see kReservedKeys)
  // The front end passes make and break codes: a modifier alone is a key
  // for the program too (its shift state), though it still ends no pause.
  bool makeBreak = false;
};

KeyAction keyAction(const KeyPress& k, bool paused);

}  // namespace host
