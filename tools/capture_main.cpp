// vgademo-capture: the demo on the virtual PC, frame-exact and much faster
// than real time, with its frames written as the options ask.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <cstdio>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/output_places.h"

int main(int argc, char** argv) {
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
  if (std::string clash = host::outputsThatCollide(*options); !clash.empty()) {
    std::fprintf(stderr, "vgademo-capture: %s\n", clash.c_str());
    return 2;
  }
  host::CaptureResult r;
  try {
    r = host::runCapture(*options);
  } catch (const std::exception& e) {  // memory or threads the machine would not give
    r.error = e.what();
  }
  if (!r.error.empty()) {
    std::fprintf(stderr, "vgademo-capture: %s\n", r.error.c_str());
    return r.signal ? 128 + r.signal : 1;
  }
  double speed = r.hostSeconds > 0 ? r.pcSeconds / r.hostSeconds : 0;
  std::FILE* out = options->trace == "-" ? stderr : stdout;
  int written = std::fprintf(out,
               "%llu frames, %.3f PC seconds, %.3f host seconds, %.0fx real time%s\n",
               static_cast<unsigned long long>(r.frames), r.pcSeconds, r.hostSeconds, speed,
               r.hitMaxFrames ? " (stopped at --max-frames)" : "");
  if (written < 0 || std::fflush(out) != 0) {
    std::fprintf(stderr, "vgademo-capture: cannot write the summary line: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
