// vgademo-capture's front end: the program on the virtual PC, frame-exact and
// much faster than real time, with its frames written as the options ask.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/common/run.h"
#include "host/common/scripted_run.h"

int vgademo::run(void (*program)(), int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed video pipe is reported, not fatal
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::puts(host::usage().c_str());
    return 0;
  }
  std::string error;
  auto options = host::parseCaptureOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "vgademo-capture: %s\n%s\n", error.c_str(), host::usage().c_str());
    return 2;
  }
  host::CaptureResult r = host::runCapture(*options, program);
  if (!r.error.empty()) {
    std::fprintf(stderr, "vgademo-capture: %s\n", r.error.c_str());
    return 1;
  }
  std::fputs(host::summaryLine(r.frames, r.pcSeconds, r.hostSeconds, r.hitMaxFrames).c_str(),
             options->trace == "-" ? stderr : stdout);
  return 0;
}
