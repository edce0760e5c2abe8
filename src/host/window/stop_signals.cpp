#include "host/window/stop_signals.h"

#include <csignal>

namespace host {
namespace {

volatile std::sig_atomic_t stopFlag = 0;

extern "C" void onStopSignal(int) { stopFlag = 1; }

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

bool stopSignalled() { return stopFlag != 0; }

}  // namespace host
