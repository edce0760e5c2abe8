// The capture front end: the PC in virtual time, each frame written to PNG
// files, a trace and a video pipe as the options ask.
#pragma once
#include <cstdint>
#include <string>

#include "host/script/capture_options.h"

namespace host {

struct CaptureResult {
  std::uint64_t frames = 0;
  double pcSeconds = 0, hostSeconds = 0;
  bool hitMaxFrames = false;
  std::string error;  // empty when every output was written
  int signal = 0;     // the signal that stopped the run (then error says so)
};

// The exit status of a run ended at --stall-seconds: the program ran that
// long without touching the PC.
inline constexpr int kStallStatus = 3;

// Runs the whole program on a fresh virtual PC in the current directory.
// SIGINT, SIGTERM and SIGHUP stop it as an error does (capture_signals.h).
CaptureResult runCapture(const CaptureOptions& options, void (*program)());

}  // namespace host
