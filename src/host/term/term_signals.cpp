#include "host/term/term_signals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>

namespace host::term {
namespace {

// Raised by the handlers on whichever thread the signal lands, taken on the
// PC's thread (the stop) and the writer's (the resize): atomics, which a
// handler may touch as long as they are lock-free. A volatile sig_atomic_t
// is safe against the handler on its own thread only.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> resizeFlag{false};
std::atomic<bool> suspendFlag{false};

extern "C" void onResize(int) { resizeFlag.store(true); }
extern "C" void onSuspend(int) { suspendFlag.store(true); }

void install(int sig, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

bool take(std::atomic<bool>& flag) {
  // A relaxed look first: the exchange writes, and the writer looks every
  // 50 ms.
  return flag.load(std::memory_order_relaxed) && flag.exchange(false);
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
