// The capture tool's command line: what to write, which frames, which keys.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/scripted_run.h"

namespace host {

struct CaptureOptions {
  KeySchedule keys;                   // frame -> keys entering at its start
  std::string inputFile;              // --input; empty: none
  InputSchedule input;                // its events as the PC takes them
  FrameChecks checks;                 // its check lines
  std::string pngDir;                 // empty: no PNGs
  std::uint64_t firstFrame = 0, lastFrame = UINT64_MAX;  // --frames A:B, inclusive
  std::uint64_t every = 1;
  std::string trace;                  // empty: none; "-": standard output
  std::string video;                  // empty: none
  bool videoLossless = false;         // --video-lossless: RGB at 320x200, exact
  std::uint64_t maxFrames = 0;        // set by parseCaptureOptions
  std::string gif;                    // empty: none
  unsigned gifLoops = 0;              // times a viewer plays it; 0: for ever
  int gifScale = 1;                   // each PC pixel as gifScale x gifScale
  // The GIF's step: --every when given, else 2 (browsers show delays under
  // 2 cs as 10 cs, and a frame lasts 1.43 cs).
  std::uint64_t gifEvery = 2;
  std::uint64_t stallSeconds = 30;    // --stall-seconds: host seconds without a touch of the PC that end the run

  // Whether frame n is written as PNG and video: A <= n <= B, (n - A) % N == 0.
  bool selected(std::uint64_t n) const {
    return n >= firstFrame && n <= lastFrame && (n - firstFrame) % every == 0;
  }
  // Whether frame n goes into the GIF: as selected(), with gifEvery.
  bool gifSelected(std::uint64_t n) const {
    return n >= firstFrame && n <= lastFrame && (n - firstFrame) % gifEvery == 0;
  }
};

// Without --keys and --input: defaultKeySchedule().
inline constexpr std::uint64_t kDefaultMaxFrames = 100000;

// Parses the arguments after the program name, and reads the --input file,
// which must be made for `program` (its vgademo_add_program NAME). On a bad
// option or file returns nothing and sets `error` to a one-line message;
// what is played anyway but deserves a word (a file from another toolkit
// version) goes to `warnings`.
std::optional<CaptureOptions> parseCaptureOptions(const std::vector<std::string>& args, std::string& error,
                                                  const std::string& program,
                                                  std::vector<std::string>& warnings);
// The same for the program being built (builtProgramName()), with the
// warnings written to standard error, each after "NAME: warning: ".
std::optional<CaptureOptions> parseCaptureOptions(const std::vector<std::string>& args,
                                                  std::string& error);

// The NAME vgademo_add_program gave the running program, compiled into it;
// in a program built without it, the base name of argv[0] (programName())
// without its "-capture".
std::string builtProgramName();

// The capture tool's usage, for the program of that name.
std::string usage(const std::string& program = "vgademo-capture");

// The web page's trace fragment, whole (it may hold any byte, NUL too):
// "trace" for the default keys or "trace=ITEM,ITEM,..." for a schedule of
// its own: a frame number F presses a space as --keys does, and F:KEY,
// F:down:KEY, F:up:KEY, F:text:STRING (percent-encoded), F:move:X:Y and
// F:buttons:B+B (none, left, right, middle) are the input format's events
// (docs/web.md). Anything else gives nothing and a one-line message in
// `error` that shows the fragment, bytes outside printable ASCII as \xHH.
std::optional<CaptureOptions> parseTraceFragment(std::string_view fragment, std::string& error);
// Whether the page's fragment asks for the trace at all (it begins with
// "trace"), right or wrong: then parseTraceFragment says which; any other
// fragment is not the program's business and the demo plays.
bool isTraceFragment(std::string_view fragment);

}  // namespace host
