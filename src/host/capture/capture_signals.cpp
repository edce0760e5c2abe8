#include "host/capture/capture_signals.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include "host/common/program_name.h"

namespace host {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t caughtSignal = 0;
struct sigaction previous[3];

// What the handler may touch: lock-free atomics and fixed buffers. A slot
// is free (0), being filled (1) or holds a path (2).
constexpr int kSlots = 32;
struct Slot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
Slot slots[kSlots];
std::atomic<pid_t> child{0};
char endLine[160];  // "PROGRAM: stopped at once by a second signal\n"
std::size_t endLineSize = 0;

extern "C" void onCaptureSignal(int sig) {
  if (caughtSignal == 0) {
    caughtSignal = sig;
    return;
  }
  // The second: everything here is async-signal-safe.
  if (pid_t pid = child.load(); pid > 0) ::kill(pid, SIGKILL);
  for (Slot& s : slots)
    if (s.state.load() == 2) ::unlink(s.path);
  if (endLineSize > 0) {
    ssize_t ignored = ::write(STDERR_FILENO, endLine, endLineSize);
    (void)ignored;
  }
  ::_exit(128 + sig);
}

}  // namespace

CaptureSignals::CaptureSignals() {
  caughtSignal = 0;
  std::string line = programName() + ": stopped at once by a second signal\n";
  endLineSize = std::min(line.size(), sizeof endLine);
  std::memcpy(endLine, line.data(), endLineSize);
  struct sigaction sa = {};
  sa.sa_handler = onCaptureSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // stays for the second signal; waits are cut short (EINTR)
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &previous[i]);
}

CaptureSignals::~CaptureSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

int CaptureSignals::caught() { return caughtSignal; }

std::string CaptureSignals::describe(int sig) {
  const char* name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "a signal";
  return std::string("stopped by ") + name;
}

int CaptureSignals::noteTemporaryFile(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int free = 0;
    if (!slots[i].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(2);
    return i;
  }
  return -1;
}

void CaptureSignals::forgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(0);
}

void CaptureSignals::noteChild(pid_t pid) { child.store(pid); }

}  // namespace host
