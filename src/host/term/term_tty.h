// The terminal's state while the demo has it: no echo, no line editing, no
// signal keys (Ctrl+C arrives as a byte), the alternate screen and a
// hidden cursor. Everything goes back as it was when the object ends,
// however the program ends.
#pragma once
#include <termios.h>

#include <atomic>
#include <cstddef>

namespace host::term {

// What the terminal is told on the way in and on the way out.
inline constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
inline constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Writes all of [data, data+n) to fd, waiting up to timeoutMs in total for
// a terminal that is slow to take it (timeoutMs < 0: as long as it takes);
// once *quit turns true, for at most a second more. False when it could
// not write it all.
bool writeAll(int fd, const char* data, std::size_t n, int timeoutMs,
              const std::atomic<bool>* quit = nullptr);

class TerminalState {
 public:
  // tty: the terminal's fd (its termios); out: where the screen sequences
  // go (may be a non-blocking fd of the same terminal).
  TerminalState(int tty, int out);
  ~TerminalState() { restore(); }
  TerminalState(const TerminalState&) = delete;
  TerminalState& operator=(const TerminalState&) = delete;
  void restore();  // once; later calls do nothing

 private:
  int tty_, out_;
  termios saved_{};
  bool haveSaved_ = false;
  bool active_ = true;
};

}  // namespace host::term
