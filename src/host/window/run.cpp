// vgademo's front end: the program on the emulated PC in real time, shown in
// a window. One thread: the window is drawn and its events handled at each
// frame's hand-over (host::SdlSink), between the PC's sleeps.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <vgademo/run.h>

#include "host/common/program_name.h"
#include "host/common/regular_files.h"
#include "host/posix/host_clock.h"
#include "host/window/sdl_sink.h"
#include "host/posix/stop_signals.h"
#include "pc/front_end.h"

int vgademo::run(void (*program)(), int argc, char** argv) {
  host::setProgramName(host::baseName(argc > 0 ? argv[0] : nullptr, "vgademo"));
  host::installStopSignals();
  std::string error;
  try {
    host::SdlSink sink;
    host::MonotonicClock clock;
    pc::useFileOpener(&host::regularFiles());
    sink.setClock(&clock);  // the Pause key stops the PC's time
    pc::boot(pc::Clock::RealTime, &sink, &clock);
    try {
      program();
    } catch (const host::Stop&) {
      // Window closed, SIGINT, SIGTERM or SIGHUP: an ordinary end. After a
      // signal the X server may not be answering (stopped, hung): no
      // teardown waits on it; the server frees what the process held.
      if (host::stopSignalled()) {
        std::fflush(nullptr);
        std::_Exit(0);
      }
    }
  } catch (const host::SdlError& e) {
    error = e.what();
  }
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n", host::programName().c_str(), error.c_str());
    return 1;
  }
  return 0;
}
