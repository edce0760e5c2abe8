/*
 * Switches the terminal to raw input and the alternate screen and later undoes both, sending the
 * screen sequences through a write loop bounded by a deadline.
 */
#include "host/term/term_tty.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace host::term {
namespace {

long long nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

bool writeAll(int fd, const char* data, std::size_t n, int timeoutMs, const std::atomic<bool>* quit) {
  // Too far off to be reached, yet small enough that deadline - now cannot overflow.
  constexpr long long kForever = 1LL << 62;
  long long deadline = timeoutMs < 0 ? kForever : nowMs() + timeoutMs;
  bool quitSeen = false;
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w > 0) {
      data += w;
      n -= std::size_t(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    long long now = nowMs();
    if (quit && !quitSeen && quit->load()) {
      quitSeen = true;
      // This can only shorten the wait: with 5000 ms left a quit leaves 1000, with 300 left it
      // changes nothing.
      deadline = std::min(deadline, now + 1000);
    }
    // Tested after the write, so even a timeout of 0 gets one attempt.
    if (now >= deadline) return false;
    // Short waits, so that a quit is seen while the terminal takes nothing.
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, int(std::min(deadline - now, 100LL))) < 0 && errno != EINTR) return false;
  }
  return true;
}

TerminalState::TerminalState(int tty, int out) : tty_(tty), out_(out) {
  if (tcgetattr(tty_, &saved_) == 0) {
    haveSaved_ = true;
    termios raw = saved_;
    // Without ICRNL, Enter arrives as byte 13, not 10.
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    // Reads return at once, with what is there.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty_, TCSANOW, &raw);
  }
  writeAll(out_, kEnterScreen, sizeof kEnterScreen - 1, 1000);
}

void TerminalState::restore() {
  if (!active_) return;
  active_ = false;
  writeAll(out_, kLeaveScreen, sizeof kLeaveScreen - 1, 1000);
  // When tcgetattr failed, as on a pipe, saved_ holds no settings to put back.
  if (haveSaved_) tcsetattr(tty_, TCSANOW, &saved_);
}

}  // namespace host::term
