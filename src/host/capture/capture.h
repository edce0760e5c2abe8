// The capture front end: the PC in virtual time, each frame written to PNG
// files, a trace and a video pipe as the options ask.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "host/script/capture_options.h"

namespace host {

struct CaptureResult {
  std::uint64_t frames = 0;
  double pcSeconds = 0, hostSeconds = 0;
  bool hitMaxFrames = false;
  std::string error;  // empty when every output was written
  int signal = 0;     // the signal that stopped the run (then error says so)
  // A record's replay: the first frame whose CRCs differ from its check
  // line, and how many frames matched theirs.
  std::optional<ScriptedRun::Divergence> diverged;
  std::uint64_t checked = 0;
};

// The exit status of a run ended at --stall-seconds: the program ran that
// long without touching the PC.
inline constexpr int kStallStatus = 3;
// The exit status of a replay whose frames differ from its record's.
inline constexpr int kDivergedStatus = 4;
// "FILE: replay diverged at frame N: the record shows screen S DAC D, the
// replay screen S DAC D", or "FILE: the replay matched all N frames it
// checks", newline included.
std::string replayLine(const std::string& file, const CaptureResult& r);

// Runs the whole program on a fresh virtual PC in the current directory.
// SIGINT, SIGTERM and SIGHUP stop it as an error does (capture_signals.h).
CaptureResult runCapture(const CaptureOptions& options, void (*program)());

}  // namespace host
