// The capture tool's front end (vgademo-capture for the demo): the program
// on the virtual PC, frame-exact and much faster than real time, with its
// frames written as the options ask.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <cstdio>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include <vgademo/run.h>
#include "host/common/program_name.h"
#include "host/script/scripted_run.h"
#include "host/capture/output_places.h"

int vgademo::run(void (*program)(), int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed video pipe is reported, not fatal
  host::setProgramName(host::baseName(argc > 0 ? argv[0] : nullptr, "vgademo-capture"));
  // A copy: the runner sets the name again, and a pointer into the old
  // string would name nothing by the end.
  const std::string selfName = host::programName();
  const char* self = selfName.c_str();
  std::vector<std::string> args(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::puts(host::usage(self).c_str());
    return 0;
  }
  std::string error;
  auto options = host::parseCaptureOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "%s: %s\n%s\n", self, error.c_str(), host::usage(self).c_str());
    return 2;
  }
  if (std::string clash = host::outputsThatCollide(*options); !clash.empty()) {
    std::fprintf(stderr, "%s: %s\n", self, clash.c_str());
    return 2;
  }
  host::CaptureResult r;
  try {
    r = host::runCapture(*options, program);
  } catch (const std::exception& e) {  // memory or threads the machine would not give
    r.error = e.what();
  }
  if (!r.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", self, r.error.c_str());
    return r.signal ? 128 + r.signal : 1;
  }
  // Standard output is the trace's (--trace -); the tool's own words go to
  // standard error.
  std::FILE* out = stderr;
  std::string summary = host::summaryLine(r.frames, r.pcSeconds, r.hostSeconds,
                                          r.hitMaxFrames && !options->toRecordsEnd);
  if (std::fputs(summary.c_str(), out) < 0 || std::fflush(out) != 0) {
    std::fprintf(stderr, "%s: cannot write the summary line: %s\n", self, std::strerror(errno));
    return 1;
  }
  if (!options->checks.empty()) {
    std::string line = host::replayLine(options->inputFile, r);
    std::fputs(line.c_str(), stderr);
    if (r.diverged) return host::kDivergedStatus;
    // Frames the record shows that the replay never reached (the program
    // ended sooner) are a divergence too.
    if (r.checked < options->checks.size()) {
      std::fprintf(stderr, "%s: %s shows %zu frames, the replay checked %llu\n", self, options->inputFile.c_str(),
                   options->checks.size(), static_cast<unsigned long long>(r.checked));
      return host::kDivergedStatus;
    }
  }
  return 0;
}
