/*
 * The handlers set flags that ordinary code polls: the hangup flag stays up once raised, while
 * takeResize lowers its flag as it reports it.
 */
#include "host/term/term_signals.h"

#include <csignal>

namespace host::term {
namespace {

volatile std::sig_atomic_t hangupFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;

extern "C" void onHangup(int) { hangupFlag = 1; }
extern "C" void onResize(int) { resizeFlag = 1; }

void install(int sig, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void installTermSignals() {
  install(SIGHUP, onHangup);
  install(SIGWINCH, onResize);
}

bool hangupSignalled() { return hangupFlag != 0; }

bool takeResize() {
  if (!resizeFlag) return false;
  // Signals that came in since the last call count as one.
  resizeFlag = 0;
  return true;
}

}  // namespace host::term
