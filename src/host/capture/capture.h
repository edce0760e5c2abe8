// The capture front end: the PC in virtual time, each frame written to PNG
// files, a trace and a video pipe as the options ask.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/types.h"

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

// Writes DIR/frame-NNNNNN.png for each frame it is given, compressing on
// worker threads while the caller runs on. A frame with the same pixels as
// the one given before it shares that frame's compressed pixels: only its
// palette is its own.
class PngFrames {
 public:
  // `threads` 0: one per processor the process may run on, at most 8.
  explicit PngFrames(std::string dir, int threads = 0);
  ~PngFrames();  // waits for the queued frames

  // Queues frame `number` (64000 screen bytes and 768 DAC components, both
  // copied); reports an error of an earlier frame, if any.
  std::string add(std::uint64_t number, const UC* video, const UC* dac);
  // Waits for every queued frame; reports the first error.
  std::string finish();
  // How many of the frames added had pixels of their own to compress. On
  // the thread that adds them.
  std::uint64_t screensCompressed() const;

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

}  // namespace host
