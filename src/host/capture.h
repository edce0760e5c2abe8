// The capture front end: the PC in virtual time, each frame written to PNG
// files, a trace and a video pipe as the options ask.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct CaptureOptions {
  std::map<std::uint64_t, int> keys;  // frame -> keys entering at its start
  std::string pngDir;                 // empty: no PNGs
  std::uint64_t firstFrame = 0, lastFrame = UINT64_MAX;  // --frames A:B, inclusive
  std::uint64_t every = 1;
  std::string trace;                  // empty: none; "-": standard output
  std::string video;                  // empty: none
  std::uint64_t maxFrames = 0;        // set by parseCaptureOptions
};

// The key schedule used without --keys: the first key ends the plasma scene
// after two scrolls of its message, the second ends the flame scene after
// the fire has burnt for a while.
extern const std::vector<std::uint64_t> kDefaultKeys;
inline constexpr std::uint64_t kDefaultMaxFrames = 100000;

// Parses the arguments after the program name. On a bad option returns
// nothing and sets `error` to a one-line message.
std::optional<CaptureOptions> parseCaptureOptions(const std::vector<std::string>& args,
                                                  std::string& error);

struct CaptureResult {
  std::uint64_t frames = 0;
  double pcSeconds = 0, hostSeconds = 0;
  bool hitMaxFrames = false;
  std::string error;  // empty when every output was written
};

// Runs the whole program on a fresh virtual PC in the current directory.
CaptureResult runCapture(const CaptureOptions& options);

std::string usage();

}  // namespace host
