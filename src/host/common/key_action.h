// What a key pressed in a real-time front end does, paused or not: the
// one rule of the window and the page.
//
// The Pause key pauses as the BIOS did: it held the machine inside its
// keyboard interrupt until the next key, which it swallowed, and neither
// key ever entered the keyboard buffer. A shift key alone did not end the
// hold (it only set the BIOS's shift state). Alt+Enter is the front end's
// full-screen switch and never a key for the program, paused or not. A
// key held down (the host's repeat) neither pauses nor ends a pause.
#pragma once

namespace host {

enum class KeyAction {
  None,        // nothing (a modifier alone, a repeat where it means nothing)
  ToProgram,   // into the keyboard buffer
  FullScreen,  // the full-screen switch
  Pause,       // the PC stands still
  Resume,      // the pause ends; the key is swallowed
};

struct KeyPress {
  int code;          // host::pcKeyCode of the key's name: -1 a modifier alone, 0 a key of no other code
  bool pauseKey;     // the Pause key
  bool fullScreen;   // Alt+Enter
  bool repeat;       // the host's auto-repeat
};

KeyAction keyAction(const KeyPress& k, bool paused);

}  // namespace host
