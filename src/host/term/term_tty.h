// The terminal's state while the demo has it: no echo, no line editing, no
// signal keys (Ctrl+C arrives as a byte), the alternate screen and a
// hidden cursor. Everything goes back as it was when the object ends,
// however the program ends, and for the time the process is stopped.
#pragma once
#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string>

namespace host::term {

// What the terminal is told on the way in and on the way out. Besides the
// screen and the cursor: the keyboard protocol's flags pushed (CSI > 11 u:
// 1 distinct sequences, 2 press, repeat and release, 8 every key as a
// sequence) and its query (CSI ? u, whose answer tells the decoder that
// releases will come); the mouse's reports of buttons and of every motion
// (1003) in the SGR form (1006); focus reports (1004). A terminal that
// knows none of them ignores them. The keyboard stack is per screen, so it
// is pushed on the alternate screen and popped before leaving it.
inline constexpr char kEnterScreen[] =
    "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[>11u\x1b[?u\x1b[?1003h\x1b[?1006h\x1b[?1004h";
inline constexpr char kLeaveScreen[] =
    "\x1b[?1004l\x1b[?1006l\x1b[?1003l\x1b[<u\x1b[0m\x1b[?25h\x1b[?1049l";

// Cancels an escape sequence that was cut off (CAN): a terminal that was
// inside one goes back to its ground state; outside one it does nothing.
inline constexpr char kCancel[] = "\x18";

// How long a terminal that takes nothing holds up the way out: the writer
// finishes its frame for at most kFinishMs after it is told to stop, the
// way back (the restore) is tried for kRestoreMs, and then the bytes the
// terminal has not taken are discarded to make room for it (see restore()).
inline constexpr int kFinishMs = 1000;
inline constexpr int kRestoreMs = 500;

// Writes all of [data, data+n) to fd, waiting up to timeoutMs in total for
// a terminal that is slow to take it (timeoutMs < 0: as long as it takes);
// once *quit turns true, for at most kFinishMs more. False when it could
// not write it all; *written (if given) is how much it wrote.
bool writeWithin(int fd, const char* data, std::size_t n, int timeoutMs,
                 const std::atomic<bool>* quit = nullptr, std::size_t* written = nullptr);

// In a stream of escape sequences (ESC [ ... final byte) and UTF-8 text:
// the end of the sequence or character that offset `at` falls inside, `at`
// itself where a new one starts there. [at, end) is what finishes a cut.
std::size_t sequenceEnd(const char* data, std::size_t n, std::size_t at);

class TerminalState {
 public:
  // tty: the terminal's fd (its termios); out: where the screen sequences
  // go (may be a non-blocking fd of the same terminal).
  TerminalState(int tty, int out);
  ~TerminalState() { restore(); }
  TerminalState(const TerminalState&) = delete;
  TerminalState& operator=(const TerminalState&) = delete;
  // Once; later calls do nothing until enter(). It sends what ends a cut
  // sequence (see cut()) and the way back to the main screen; on a terminal
  // that takes none of it within kRestoreMs, it discards what the terminal
  // has not taken of the frames (tcflush: they would only have been drawn
  // on the alternate screen that the way back leaves) and sends a CAN, for
  // a sequence the discard cut, and the way back into the room that made.
  // Input the program has not read is discarded: reports and keys meant
  // for it are none for the shell.
  void restore();
  void enter();  // the demo's modes and screen again, after a restore()
  // The writer gave up in the middle of a sequence: `rest` finishes it,
  // and goes ahead of the way back.
  void cut(std::string rest) { cut_ = std::move(rest); }

 private:
  int tty_, out_;
  termios saved_{};
  bool haveSaved_ = false;
  bool active_ = false;
  std::string cut_;
};

}  // namespace host::term
