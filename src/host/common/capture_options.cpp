/*
 * Turns capture settings, given as an argument list or a web page's trace fragment, into a
 * CaptureOptions, or into nothing plus a one-line message. The argument loop stops at the first
 * bad option, and defaults for keys and frame limit go in only after it. A fragment is rewritten
 * as a --keys argument and sent through the same loop, so both routes read key lists alike.
 */
#include "host/common/capture_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace host {

namespace {

// Decimal digits only: no sign, no spaces, nothing after the number, and a
// value that fits in 64 bits.
bool parseNumber(const std::string& s, std::uint64_t& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars stops at the first character that is not a digit, so "12x" parses as 12 and is
  // refused only because p falls short of the end.
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string usage(const std::string& program) {
  // The 8 is "usage: " (7) plus the space after the program name.
  std::string indent(program.size() + 8, ' ');  // under the first option
  return "usage: " + program + " [--keys F,F,...] [--png DIR] [--frames A:B] [--every N]\n" + indent +
         "[--trace FILE] [--video FILE] [--max-frames N] [--stall-seconds N]";
}

std::optional<CaptureOptions> parseCaptureOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
  CaptureOptions o;
  bool keysGiven = false, maxGiven = false;
  // Scripts may build a command line in pieces: an option given again
  // replaces its earlier value, and the lists of a repeated --keys add up.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // Moves the loop's own index past the value, which is taken as it stands even if it begins
      // with "--".
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--keys") {
      if (!value(v)) return std::nullopt;
      keysGiven = true;
      size_t start = 0;
      // An empty list is allowed and schedules no keys. The <= gives a trailing comma one more
      // pass: "5," leaves start at 2, the size, and the empty piece there is refused.
      while (!v.empty() && start <= v.size()) {
        size_t comma = v.find(',', start);
        if (comma == std::string::npos) comma = v.size();
        std::uint64_t n;
        if (!parseNumber(v.substr(start, comma - start), n)) {
          error = "--keys takes frame numbers separated by commas, not '" + v + "'";
          return std::nullopt;
        }
        // Counts presses, so "5,5" puts two keys at frame 5.
        ++o.keys[n];
        start = comma + 1;
      }
    } else if (a == "--png") {
      if (!value(o.pngDir)) return std::nullopt;
      if (o.pngDir.empty()) { error = "--png needs a directory"; return std::nullopt; }
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      auto colon = v.find(':');
      // Splits at the first colon; a second one, as in "1:2:3", stays in B and fails as a number.
      // A equal to B picks a single frame.
      if (colon == std::string::npos || !parseNumber(v.substr(0, colon), o.firstFrame) ||
          !parseNumber(v.substr(colon + 1), o.lastFrame) || o.lastFrame < o.firstFrame) {
        error = "--frames takes A:B with A <= B, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--every") {
      if (!value(v)) return std::nullopt;
      // Zero is refused because selected() takes a remainder by this value.
      if (!parseNumber(v, o.every) || o.every == 0) {
        error = "--every takes a whole number of at least 1, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--trace") {
      if (!value(o.trace)) return std::nullopt;
      if (o.trace.empty()) { error = "--trace needs a file name"; return std::nullopt; }
    } else if (a == "--video") {
      if (!value(o.video)) return std::nullopt;
      if (o.video.empty()) { error = "--video needs a file name"; return std::nullopt; }
    } else if (a == "--max-frames") {
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, o.maxFrames) || o.maxFrames == 0) {
        error = "--max-frames takes a whole number of at least 1, not '" + v + "'";
        return std::nullopt;
      }
      maxGiven = true;
    } else if (a == "--stall-seconds") {
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, o.stallSeconds) || o.stallSeconds == 0 || o.stallSeconds > 86400) {
        error = "--stall-seconds takes a whole number from 1 to 86400, not '" + v + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // Tests the flag, not the map, so an explicitly empty --keys stays empty.
  if (!keysGiven) o.keys = defaultKeySchedule();
  if (!maxGiven) o.maxFrames = kDefaultMaxFrames;
  return o;
}

}  // namespace host

namespace host {

bool isTraceFragment(std::string_view fragment) { return fragment.substr(0, 5) == "trace"; }

std::optional<CaptureOptions> parseTraceFragment(std::string_view fragment, std::string& error) {
  std::optional<CaptureOptions> o;
  // The min keeps substr from throwing on a fragment shorter than 5 bytes.
  std::string_view rest = fragment.substr(std::min<std::size_t>(5, fragment.size()));
  if (fragment.substr(0, 5) == "trace" && (rest.empty() || rest[0] == '=')) {
    std::vector<std::string> args;
    // Everything after "=" is one argument, so a fragment cannot bring in other options.
    if (!rest.empty()) args = {"--keys", std::string(rest.substr(1))};
    o = parseCaptureOptions(args, error);
  }
  if (!o) {
    std::string shown;
    // Unsigned, so bytes from 0x80 up compare as large values and print as two hex digits. The
    // backslash is escaped too, as \x5C, to keep it distinct from the escapes.
    for (unsigned char c : fragment) {
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        shown += char(c);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown += hex;
      }
    }
    // Replaces any message from parseCaptureOptions, which would speak of --keys.
    error = "bad fragment '#" + shown +
            "': use #trace for the default keys or #trace=F,F,... with frame numbers separated by commas";
  }
  return o;
}

}  // namespace host
