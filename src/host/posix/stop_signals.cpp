#include "host/posix/stop_signals.h"

#include <atomic>
#include <csignal>

namespace host {
namespace {

// Raised on whichever thread the signal lands and read on the others: a
// lock-free atomic, which a handler may store to.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> stopFlag{false};

extern "C" void onStopSignal(int) { stopFlag.store(true); }

}  // namespace

void installStopSignals() {
  struct sigaction sa = {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a wait in a system call returns with EINTR and can look
  // at the flag. sigaction fails only for an invalid signal number.
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);  // the terminal went away
}

bool stopSignalled() { return stopFlag.load(); }

}  // namespace host
