// vgademo's front end: the program on the emulated PC in real time, shown in
// a window. The window is drawn and its events handled at each frame's
// hand-over (host::SdlSink), between the PC's sleeps, on the program's
// thread; the runner's watchdog takes the close button and the stop signals
// when the program does not come back to the PC.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <vgademo/run.h>

#include "host/common/runner.h"
#include "host/posix/host_clock.h"
#include "host/posix/stop_signals.h"
#include "host/window/sdl_sink.h"

namespace host {

// The program's hint, what moves it on (vgademo_add_program's HINT): a file
// the build writes beside the program sets it before main; none without it.
namespace {
const char* programHint = nullptr;
}  // namespace
void setProgramHint(const char* hint) { programHint = hint; }

namespace {

class WindowFrontEnd : public FrontEnd {
 public:
  explicit WindowFrontEnd(SdlSink& sink) : sink_(sink) { sink_.setClock(&clock_); }  // Pause stops the clock
  pc::Sink& sink() override { return sink_; }
  pc::HostTime* clock() override { return &clock_; }
  // A stop signal ends the process within a tenth of a second, whatever
  // the program's thread is doing (inside SDL under a flood of full-screen
  // switches, or far from the PC); the close button once the program has
  // been away from the PC for a fifth of a second.
  bool mustEnd(bool away) override {
    if (stopSignalled()) return away || ++ticksSinceSignal_ >= 2;
    return away && sink_.closeAsked();
  }
  // After a signal the X server may not be answering: no teardown waits on
  // it; the server frees what the process held.
  int abandon() override { return 0; }

 private:
  SdlSink& sink_;
  MonotonicClock clock_;
  int ticksSinceSignal_ = 0;
};

}  // namespace
}  // namespace host

int vgademo::run(void (*program)(), int argc, char** argv) {
  host::Runner runner(argc, argv, "vgademo");
  host::installStopSignals();
  try {
    host::SdlSink sink;
    if (host::programHint && *host::programHint) sink.setHint(host::programHint);
    host::WindowFrontEnd fe(sink);
    runner.run(program, fe);
    // Window closed, SIGINT, SIGTERM or SIGHUP: an ordinary end. After a
    // signal nothing waits on the X server (see abandon).
    if (host::stopSignalled()) {
      std::fflush(nullptr);
      std::_Exit(0);
    }
  } catch (const host::SdlError& e) {
    std::fprintf(stderr, "%s: %s\n", runner.name().c_str(), e.what());
    return 1;
  }
  return 0;
}
