/*
 * Builds CaptureOptions from a command line or from a #trace fragment. The command line parser
 * first takes the options one by one, then reads the input script and fills in the defaults that
 * depend on what was given. The fragment parser sends its frame numbers through that same parser
 * as --keys, rewrites its events as lines of the input format, and sets them as the input itself.
 * A failure comes back as an empty optional with the reason in error.
 */
#include "host/script/capture_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "host/common/program_name.h"

// vgademo_add_program compiles the program's NAME into each of its
// executables (cmake/vgademo_program.cmake); a program linked by hand has
// none.
extern "C" const char* vgademo_program_name() __attribute__((weak));

namespace host {

namespace {

// Decimal digits only: no sign, no spaces, nothing after the number, and a
// value that fits in 64 bits.
bool parseNumber(const std::string& s, std::uint64_t& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars stops at the first character that is no digit: "12x" gives 12 with p at the x, and
  // only the test against the end refuses it. A number too large for 64 bits sets ec.
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string usage(const std::string& program) {
  // 7 characters for "usage: " and 1 for the space after the name, so a name of 4 letters indents
  // by 12.
  std::string indent(program.size() + 8, ' ');  // under the first option
  return "usage: " + program + " [--keys F,F,...] [--input FILE] [--png DIR] [--frames A:B]\n" + indent +
         "[--every N] [--trace FILE] [--video FILE] [--max-frames N] [--stall-seconds N]\n" + indent +
         "[--video-lossless] [--gif FILE] [--gif-loop N] [--gif-scale N]\n"
         "The GIF takes every second frame unless --every is given.";
}

std::string builtProgramName() {
  // A weak function that nothing defines has a null address, so it is tested before it is called.
  if (vgademo_program_name) return vgademo_program_name();
  std::string n = programName();
  constexpr std::string_view kSuffix = "-capture";
  // "demo-capture" becomes "demo". The size must be greater than the suffix's, so a program called
  // just "-capture" keeps its name instead of ending up with none.
  if (n.size() > kSuffix.size() && n.compare(n.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
    n.resize(n.size() - kSuffix.size());
  return n;
}

std::optional<CaptureOptions> parseCaptureOptions(const std::vector<std::string>& args, std::string& error) {
  std::vector<std::string> warnings;
  auto o = parseCaptureOptions(args, error, builtProgramName(), warnings);
  // Printed before the result is looked at, so warnings gathered ahead of a later error are still
  // shown.
  for (const std::string& w : warnings) std::fprintf(stderr, "%s: warning: %s\n", programName().c_str(), w.c_str());
  return o;
}

// The loop checks each option by itself; whatever depends on several options, or on one being
// absent, waits until after it, so the order of the options does not matter there.
std::optional<CaptureOptions> parseCaptureOptions(const std::vector<std::string>& args, std::string& error,
                                                  const std::string& program,
                                                  std::vector<std::string>& warnings) {
  CaptureOptions o;
  bool keysGiven = false, maxGiven = false, everyGiven = false;
  // Scripts may build a command line in pieces: an option given again
  // replaces its earlier value, and the lists of a repeated --keys add up.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, even one that starts with dashes, and moves
    // i past it so that the loop does not read it as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--keys") {
      if (!value(v)) return std::nullopt;
      // Set even for an empty list, which then means no key presses at all rather than the default
      // schedule. parseTraceFragment relies on this.
      keysGiven = true;
      size_t start = 0;
      // "5,5,9" counts two presses at frame 5 and one at 9. The test is <= so that a trailing
      // comma is refused: after "5," start is 2, equal to the size, and the empty piece fails to
      // parse.
      while (!v.empty() && start <= v.size()) {
        size_t comma = v.find(',', start);
        if (comma == std::string::npos) comma = v.size();
        std::uint64_t n;
        if (!parseNumber(v.substr(start, comma - start), n)) {
          error = "--keys takes frame numbers separated by commas, not '" + v + "'";
          return std::nullopt;
        }
        ++o.keys[n];
        start = comma + 1;
      }
    } else if (a == "--input") {
      if (!value(o.inputFile)) return std::nullopt;
      if (o.inputFile.empty()) { error = "--input needs a file name"; return std::nullopt; }
    } else if (a == "--png") {
      if (!value(o.pngDir)) return std::nullopt;
      if (o.pngDir.empty()) { error = "--png needs a directory"; return std::nullopt; }
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      auto colon = v.find(':');
      // The split is at the first colon, so in "1:2:3" the second part is "2:3", which is no
      // number.
      if (colon == std::string::npos || !parseNumber(v.substr(0, colon), o.firstFrame) ||
          !parseNumber(v.substr(colon + 1), o.lastFrame) || o.lastFrame < o.firstFrame) {
        error = "--frames takes A:B with A <= B, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--every") {
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, o.every) || o.every == 0) {
        error = "--every takes a whole number of at least 1, not '" + v + "'";
        return std::nullopt;
      }
      everyGiven = true;
    } else if (a == "--trace") {
      if (!value(o.trace)) return std::nullopt;
      if (o.trace.empty()) { error = "--trace needs a file name"; return std::nullopt; }
    } else if (a == "--video") {
      if (!value(o.video)) return std::nullopt;
      if (o.video.empty()) { error = "--video needs a file name"; return std::nullopt; }
    } else if (a == "--video-lossless") {
      o.videoLossless = true;
    } else if (a == "--gif") {
      if (!value(o.gif)) return std::nullopt;
      if (o.gif.empty()) { error = "--gif needs a file name"; return std::nullopt; }
    } else if (a == "--gif-loop") {
      std::uint64_t n;
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, n) || n > 65536) {
        error = "--gif-loop takes how many times the GIF plays, 0 (for ever) to 65536, not '" + v + "'";
        return std::nullopt;
      }
      // n was held to 65536 as a 64-bit number first, so the narrowing loses nothing.
      o.gifLoops = unsigned(n);
    } else if (a == "--gif-scale") {
      std::uint64_t n;
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, n) || n < 1 || n > 16) {
        error = "--gif-scale takes a whole number from 1 to 16, not '" + v + "'";
        return std::nullopt;
      }
      o.gifScale = int(n);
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
  if (!o.inputFile.empty()) {
    // Read after the loop, so only the last of several --input files is opened.
    auto script = readInputFile(o.inputFile, error);
    if (!script) return std::nullopt;
    // A script for another program is an error, while one from another toolkit version only earns
    // a warning below.
    if (script->program != program) {
      error = o.inputFile + " is input for the program '" + script->program + "', not for '" + program + "'";
      return std::nullopt;
    }
    if (script->toolkit != toolkitVersion())
      warnings.push_back(o.inputFile + " was made with vgademo " + script->toolkit + ", this is " +
                         toolkitVersion() + ": it is played all the same");
    std::uint64_t jumps = 0;
    for (const InputEvent& e : script->events) jumps += e.kind == InputEvent::Jump ? 1 : 0;
    if (jumps > 0)
      warnings.push_back(o.inputFile + " moves PC time on " + std::to_string(jumps) +
                         " time(s) (jump lines): the capture tool does not apply those yet");
    o.input = expandInput(script->events);
    o.checks = checksOf(script->events);
  }
  // --keys and --input together add up: at a frame, --keys' spaces first.
  if (!keysGiven && o.inputFile.empty()) o.keys = defaultKeySchedule();
  if (!maxGiven) o.maxFrames = kDefaultMaxFrames;
  // The flag decides, not the value, so an explicit --every that equals the default still applies
  // to the GIF.
  if (everyGiven) o.gifEvery = o.every;
  // Tested here rather than in the loop, since --video may follow --video-lossless.
  if (o.videoLossless && o.video.empty()) {
    error = "--video-lossless needs --video FILE";
    return std::nullopt;
  }
  return o;
}

}  // namespace host

namespace host {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One item F:... of a fragment as an event line of the input format.
bool fragmentEvent(std::string_view item, InputEvent& e, std::string& error) {
  // The caller sends only items that hold a colon. "700:Space" has no second one and becomes "700
  // press Space"; "900:down:Left" becomes "900 down Left". For text, everything after the second
  // colon counts, so it may contain more colons.
  std::size_t colon = item.find(':');
  std::string frame(item.substr(0, colon));
  std::string_view rest = item.substr(colon + 1);
  std::size_t second = rest.find(':');
  std::string_view verb = rest.substr(0, second);
  std::string_view arg = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  std::string line;
  if (second == std::string_view::npos) {
    line = frame + " press " + std::string(rest);
  } else if (verb == "down" || verb == "up") {
    line = frame + ' ' + std::string(verb) + ' ' + std::string(arg);
  } else if (verb == "move") {
    std::size_t c = arg.find(':');
    if (c == std::string_view::npos) {
      error = "move is F:move:X:Y";
      return false;
    }
    line = frame + " move " + std::string(arg.substr(0, c)) + ' ' + std::string(arg.substr(c + 1));
  } else if (verb == "buttons") {
    line = frame + " buttons " + std::string(arg);
    std::replace(line.begin(), line.end(), '+', ' ');
  } else if (verb == "text") {
    // Percent-decoded, then quoted as the format quotes it.
    std::string text;
    for (std::size_t i = 0; i < arg.size(); ++i) {
      char c = arg[i];
      if (c == '%') {
        // Both digits must lie inside arg, and the second is read only if the first was good.
        // "%41" gives 4 * 16 + 1 = 65, an A; "%4" is too short and is refused.
        int hi = i + 2 < arg.size() ? hexDigit(arg[i + 1]) : -1;
        int lo = hi >= 0 ? hexDigit(arg[i + 2]) : -1;
        if (lo < 0) {
          error = "a % in text is followed by two hex digits";
          return false;
        }
        c = char(hi * 16 + lo);
        i += 2;
      }
      // Works on the decoded character, so a quote written as %22 is escaped too and cannot end
      // the quoted text early. A decoded line feed becomes a backslash and an n, which keeps the
      // event on one line.
      if (c == '"' || c == '\\') text += '\\';
      if (c == '\n') {
        text += "\\n";
        continue;
      }
      text += c;
    }
    line = frame + " text \"" + text + '"';
  } else {
    error = "unknown event '" + std::string(verb) + "'";
    return false;
  }
  // Blanks would let the format's words through in a form the fragment
  // does not have.
  if (item.find_first_of(" \t") != std::string_view::npos) {
    // The search is over the undecoded item, so a space written as %20 in text passes.
    error = "no blanks in an item";
    return false;
  }
  // The frame number and the key names have not been checked up to here; parseInputEvent decides
  // on them and its error goes back to the caller.
  auto parsed = parseInputEvent(line, error);
  if (!parsed) return false;
  e = std::move(*parsed);
  return true;
}

}  // namespace

// Only the prefix counts: "tracer" is answered with true as well, and parseTraceFragment then
// refuses it with a message.
bool isTraceFragment(std::string_view fragment) { return fragment.substr(0, 5) == "trace"; }

std::optional<CaptureOptions> parseTraceFragment(std::string_view fragment, std::string& error) {
  std::optional<CaptureOptions> o;
  // The min keeps substr from throwing on a fragment shorter than 5 characters.
  std::string_view rest = fragment.substr(std::min<std::size_t>(5, fragment.size()));
  std::string why;
  if (fragment.substr(0, 5) == "trace" && (rest.empty() || rest[0] == '=')) {
    std::vector<std::string> args;
    // Plain "trace" passes no arguments and gets the default keys; "trace=" passes an empty --keys
    // and gets none.
    if (!rest.empty()) args = {"--keys", std::string(rest.substr(1))};
    if (rest.find(':') == std::string_view::npos) {
      o = parseCaptureOptions(args, error);
    } else {
      // Frame numbers go to --keys as before; the events, sorted by frame
      // (a stable sort: one frame's keep their order), to the input.
      std::string keys;
      std::vector<InputEvent> events;
      std::string_view items = rest.substr(1);
      bool good = true;
      // As with --keys, <= lets a trailing comma yield one last empty item, which is refused
      // below. Commas split before any decoding, so a comma inside text has to be written %2C.
      for (std::size_t start = 0; good && start <= items.size();) {
        std::size_t comma = std::min(items.find(',', start), items.size());
        std::string_view item = items.substr(start, comma - start);
        start = comma + 1;
        if (item.find(':') == std::string_view::npos) {
          keys += (keys.empty() ? "" : ",") + std::string(item);
          if (item.empty()) good = false;
          continue;
        }
        InputEvent e;
        if (!fragmentEvent(item, e, why)) {
          why = "'" + std::string(item) + "': " + why;
          good = false;
        }
        // A failed item is pushed too, but good is false by then and the events go unused.
        events.push_back(std::move(e));
      }
      if (good) {
        std::stable_sort(events.begin(), events.end(),
                         [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
        // With events alone keys is empty, yet --keys is still passed: it keeps the default
        // schedule from being added to them.
        o = parseCaptureOptions({"--keys", keys}, error);
        if (o) o->input = expandInput(events);
      }
    }
  }
  if (!o) {
    std::string shown;
    // unsigned char keeps bytes from 0x80 up positive for the range test and for %02X. The
    // backslash is escaped as well, as \x5C, so an escape in the message cannot be confused with
    // the fragment's own characters.
    for (unsigned char c : fragment) {
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        shown += char(c);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown += hex;
      }
    }
    // Replaces whatever parseCaptureOptions left in error; only why, the reason for a bad event,
    // is carried into the message.
    error = "bad fragment '#" + shown + "': " + (why.empty() ? "" : why + "; ") +
            "use #trace for the default keys or #trace=ITEM,ITEM,... with frame numbers (a space each) or "
            "events such as 700:Space, 900:down:Left or 950:text:hi separated by commas";
  }
  return o;
}

}  // namespace host
