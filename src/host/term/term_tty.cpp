#include "host/term/term_tty.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

namespace host::term {
namespace {

long long nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

bool writeWithin(int fd, const char* data, std::size_t n, int timeoutMs, const std::atomic<bool>* quit,
              std::size_t* written) {
  constexpr long long kForever = 1LL << 62;
  long long deadline = timeoutMs < 0 ? kForever : nowMs() + timeoutMs;
  bool quitSeen = false;
  std::size_t done = 0;
  auto result = [&](bool ok) {
    if (written) *written = done;
    return ok;
  };
  while (done < n) {
    ssize_t w = write(fd, data + done, n - done);
    if (w > 0) {
      done += std::size_t(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return result(false);
    long long now = nowMs();
    if (quit && !quitSeen && quit->load()) {
      quitSeen = true;
      deadline = std::min(deadline, now + kFinishMs);
    }
    if (now >= deadline) return result(false);
    // Short waits, so that a quit is seen while the terminal takes nothing.
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, int(std::min(deadline - now, 100LL))) < 0 && errno != EINTR) return result(false);
  }
  return result(true);
}

std::size_t sequenceEnd(const char* data, std::size_t n, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
  std::size_t i = 0;
  while (i < at && i < n) {
    std::size_t end = i + 1;
    if (byte(i) == 0x1B) {
      // ESC [, then parameter and intermediate bytes, then the final byte.
      end = i + 2;
      while (end < n && byte(end) >= 0x20 && byte(end) <= 0x3F) ++end;
      end = std::min(end + 1, n);
    } else if (byte(i) >= 0xC0) {
      end = std::min(n, i + (byte(i) >= 0xF0 ? 4 : byte(i) >= 0xE0 ? 3 : 2));
    }
    if (end > at) return end;
    i = end;
  }
  return at;
}

TerminalState::TerminalState(int tty, int out) : tty_(tty), out_(out) { enter(); }

void TerminalState::enter() {
  if (active_) return;
  active_ = true;
  // What the terminal is now is what it goes back to: after a stop the
  // shell may have set it anew.
  haveSaved_ = tcgetattr(tty_, &saved_) == 0;
  if (haveSaved_) {
    termios raw = saved_;
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    // Reads return at once, with what is there.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty_, TCSANOW, &raw);
  }
  writeWithin(out_, kEnterScreen, sizeof kEnterScreen - 1, 1000);
}

void TerminalState::restore() {
  if (!active_) return;
  active_ = false;
  std::string back = std::exchange(cut_, {}) + kLeaveScreen;
  if (!writeWithin(out_, back.data(), back.size(), kRestoreMs)) {
    // A terminal that reads nothing (a frozen tmux pane, a stalled link)
    // holds only so many bytes, and the frames filled them. What it has not
    // taken is dropped, the end of the restore's own first try too; the
    // CAN ends the sequence that the drop cut in two.
    tcflush(out_, TCOFLUSH);
    back = std::string(kCancel) + kLeaveScreen;
    writeWithin(out_, back.data(), back.size(), kRestoreMs);
  }
  // What the terminal sent and the program did not read (mouse motion, the
  // keyboard protocol's answer, keys typed for the program) is no input
  // for the shell that gets the terminal now.
  tcflush(tty_, TCIFLUSH);
  if (haveSaved_) tcsetattr(tty_, TCSANOW, &saved_);
}

}  // namespace host::term
