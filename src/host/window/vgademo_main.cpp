// vgademo: the demo on the emulated PC in real time, shown in a window.
// The PC runs on a thread of its own; the main thread serves the window.
#include <cstdio>
#include <string>
#include <thread>

#include "host/window/stop_signals.h"
#include "host/window/sdl_sink.h"
#include "pc/pc.h"
#include "shell/null.h"

int main() {
  host::installStopSignals();
  std::string error;
  try {
    host::SdlSink sink;
    std::thread demo([&sink] {
      try {
        pc::boot(pc::Clock::RealTime, &sink);
        shell::main();
      } catch (const host::Stop&) {
        // Window closed, SIGINT or SIGTERM: an ordinary end.
      }
      sink.finished();
    });
    error = sink.serve();
    demo.join();
  } catch (const host::SdlError& e) {
    error = e.what();
  }
  if (!error.empty()) {
    std::fprintf(stderr, "vgademo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
