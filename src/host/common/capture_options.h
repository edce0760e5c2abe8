// The capture tool's command line: what to write, which frames, which keys.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/scripted_run.h"

namespace host {

struct CaptureOptions {
  KeySchedule keys;                   // frame -> keys entering at its start
  std::string pngDir;                 // empty: no PNGs
  std::uint64_t firstFrame = 0, lastFrame = UINT64_MAX;  // --frames A:B, inclusive
  std::uint64_t every = 1;
  std::string trace;                  // empty: none; "-": standard output
  std::string video;                  // empty: none
  std::uint64_t maxFrames = 0;        // set by parseCaptureOptions
  std::uint64_t stallSeconds = 30;    // --stall-seconds: host seconds without a touch of the PC that end the run

  // Whether frame n is written as PNG and video: A <= n <= B, (n - A) % N == 0.
  bool selected(std::uint64_t n) const {
    return n >= firstFrame && n <= lastFrame && (n - firstFrame) % every == 0;
  }
};

// Without --keys: defaultKeySchedule().
inline constexpr std::uint64_t kDefaultMaxFrames = 100000;

// Parses the arguments after the program name. On a bad option returns
// nothing and sets `error` to a one-line message.
std::optional<CaptureOptions> parseCaptureOptions(const std::vector<std::string>& args,
                                                  std::string& error);

// The capture tool's usage, for the program of that name.
std::string usage(const std::string& program = "vgademo-capture");

// The web page's trace fragment, whole (it may hold any byte, NUL too):
// "trace" for the default keys or "trace=F,F,..." for a schedule of its
// own, the keys as --keys takes them. Anything else gives nothing and a
// one-line message in `error` that shows the fragment, bytes outside
// printable ASCII as \xHH.
std::optional<CaptureOptions> parseTraceFragment(std::string_view fragment, std::string& error);
// Whether the page's fragment asks for the trace at all (it begins with
// "trace"), right or wrong: then parseTraceFragment says which; any other
// fragment is not the program's business and the demo plays.
bool isTraceFragment(std::string_view fragment);

}  // namespace host
