/*
 * Notes a stop signal in process-wide state that the run polls through caught(), so only one
 * CaptureSignals object may live at a time: a second would overwrite the saved actions.
 */
#include "host/capture/capture_signals.h"

#include <csignal>

namespace host {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t caughtSignal = 0;
struct sigaction previous[3];

extern "C" void onCaptureSignal(int sig) { caughtSignal = sig; }

}  // namespace

CaptureSignals::CaptureSignals() {
  caughtSignal = 0;
  struct sigaction sa = {};
  sa.sa_handler = onCaptureSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a write that the signal interrupts may fail with EINTR, which writeAll retries.
  sa.sa_flags = SA_RESETHAND;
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

}  // namespace host
