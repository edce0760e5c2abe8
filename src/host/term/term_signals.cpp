#include "host/term/term_signals.h"

#include <pthread.h>

#include <csignal>

namespace host::term {
namespace {

volatile std::sig_atomic_t resizeFlag = 0;
volatile std::sig_atomic_t suspendFlag = 0;

extern "C" void onResize(int) { resizeFlag = 1; }
extern "C" void onSuspend(int) { suspendFlag = 1; }

void install(int sig, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

bool take(volatile std::sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

}  // namespace

void installTermSignals() {
  install(SIGWINCH, onResize);
  // Started with SIGTSTP ignored, the process was meant not to stop (its
  // parent would not continue it): it stays ignored.
  struct sigaction was = {};
  if (sigaction(SIGTSTP, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) return;
  install(SIGTSTP, onSuspend);
}

bool takeResize() { return take(resizeFlag); }
bool takeSuspend() { return take(suspendFlag); }

void stopProcess() {
  struct sigaction dfl = {}, ours = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  // The default action stops every thread of the process, here, until
  // SIGCONT.
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace host::term
