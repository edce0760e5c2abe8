/*
 * Turns the text of an input script into events, events back into text, and events into the
 * actions a PC takes frame by frame. readInputFile passes a file's text to parseInputScript, which
 * checks the header and hands each event line to parseInputEvent. From the events, expandInput
 * builds the actions per frame, checksOf collects the expected checksums, and applyInput plays one
 * frame's actions into an InputTarget. Parsing failures give an empty result and a message that
 * grows on its way out: the line number is put in front first, then the path.
 */
#include "host/script/input_script.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#ifndef VGADEMO_VERSION
// The fallback is a single printable word, so it can also stand as the toolkit field of a script's
// header.
#define VGADEMO_VERSION "unknown"
#endif

namespace host {

const char* toolkitVersion() { return VGADEMO_VERSION; }

namespace {

// The bound is 2^62 ticks: added to a signed 64-bit count below 2^62, a jump still gives at most
// 2^63 - 1 and cannot overflow.
constexpr std::int64_t kLongestJump = std::int64_t(1) << 62;
// Above a day's record with a check line every frame (about 30 bytes a
// frame, 70 frames a second).
constexpr std::size_t kLongestInputFile = std::size_t(1) << 28;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits at runs of blanks, so leading, doubled and trailing blanks give no empty words. The
// results are views into `s`, valid only while its text lives; parseInputEvent also relies on this
// to find a word's position in the line.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !isBlank(s[i])) ++i;
    if (i > start) w.push_back(s.substr(start, i - start));
  }
  return w;
}

// The whole of `s` must be the number: from_chars stops at the first character that does not fit,
// so "12x" fails on the end pointer, and a value too large for T fails on `ec`. After a failure
// `out` may already have been written (12 in that example) and must not be used.
template <class T>
bool number(std::string_view s, T& out, int base = 10) {
  if (s.empty() || s[0] == '+' || (s[0] == '-' && !std::numeric_limits<T>::is_signed)) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  return ec == std::errc() && p == s.data() + s.size();
}

// Eight digits exactly, in either case and without a 0x prefix, so a checksum that lost a digit is
// refused and not read as a smaller number.
bool crc(std::string_view s, std::uint32_t& out) { return s.size() == 8 && number(s, out, 16); }

// "Ctrl+C": modifiers joined by '+', the key last (a modifier alone is a
// key too: "Shift").
bool combo(std::string_view whole, std::vector<const Key*>& keys, std::string& error) {
  keys.clear();
  // Takes one part per turn. "Ctrl+C" gives "Ctrl", which is not the last and must be a modifier,
  // then "C", which may be any key. `keys` keeps the written order, on which expandInput builds
  // the order of pressing and releasing.
  std::string_view s = whole;
  while (true) {
    std::size_t plus = s.find('+');
    std::string_view part = s.substr(0, plus);
    bool last = plus == std::string_view::npos;
    const Key* k = last ? findKey(part) : nullptr;
    if (!k) k = findModifier(part);
    if (!k) {
      if (part.empty()) {
        error = "'";
        error.append(whole).append("' has an empty key name");
      } else if (last) {
        error = "no key is named '";
        error.append(part).append("'");
      } else {
        error = "'";
        error.append(part).append("' is not a modifier (Ctrl, Shift, Alt, LeftCtrl, ...)");
      }
      return false;
    }
    // Keys are compared by pointer, so two different names that resolve to the same Key count as a
    // repetition too.
    for (const Key* held : keys)
      if (held == k) {
        error = "'";
        error.append(part).append("' is named twice");
        return false;
      }
    keys.push_back(k);
    if (last) return true;
    // With a trailing '+' this leaves an empty view, as plus + 1 may equal the size; the next turn
    // then deals with the empty part.
    s = s.substr(plus + 1);
  }
}

// The quoted string of a text event, with \\ \" \n (Enter) \t (Tab) \b
// (Backspace) and \e (Escape); nothing but blanks may follow it.
bool quoted(std::string_view s, std::string& out, std::string& error) {
  out.clear();
  if (s.empty() || s[0] != '"') {
    error = "text takes a string in double quotes";
    return false;
  }
  std::size_t i = 1;
  // The loop ends on the closing quote or at the end of the line, and the value of `i` afterwards
  // tells which.
  for (; i < s.size() && s[i] != '"'; ++i) {
    char c = s[i];
    if (c == '\\') {
      // A backslash as the last character leaves i == s.size(), which is reported below as the
      // missing closing quote.
      if (++i == s.size()) break;
      switch (s[i]) {
        case '\\': c = '\\'; break;
        case '"': c = '"'; break;
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case 'b': c = '\b'; break;
        case 'e': c = 27; break;
        default:
          // Built piece by piece: GCC 12 misreads the one-expression form
          // as a write past the short-string buffer.
          error = "unknown escape '\\";
          error += s[i];
          error += "' in text";
          return false;
      }
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      error = std::string("text holds the byte ") + hex + ", which no key of the US layout types";
      return false;
    }
    out += c;
  }
  if (i >= s.size()) {
    error = "text's string has no closing quote";
    return false;
  }
  for (++i; i < s.size(); ++i)
    if (!isBlank(s[i])) {
      error = "something follows text's string";
      return false;
    }
  if (out.empty()) {
    error = "text's string is empty";
    return false;
  }
  return true;
}

std::string frameText(std::uint64_t f) { return std::to_string(f); }

}  // namespace

// The first word is the frame and the second picks the branch; each branch must account for all
// the words after it, so that nothing extra on a line is silently dropped.
std::optional<InputEvent> parseInputEvent(std::string_view line, std::string& error) {
  std::vector<std::string_view> w = words(line);
  InputEvent e;
  if (w.size() < 2 || !number(w[0], e.frame)) {
    error = "an event is FRAME WHAT ..., with FRAME a frame number";
    return std::nullopt;
  }
  std::string_view what = w[1];
  std::size_t args = w.size() - 2;
  auto argCount = [&](std::size_t n, const char* form) {
    if (args == n) return true;
    error = std::string(form);
    return false;
  };
  // A press and a text reach frames after their own: those must exist.
  auto reach = [&](std::uint64_t extra) {
    // Compared by subtraction because e.frame + extra could wrap round to a small frame number. A
    // press needs one frame more for its release; a text of n characters makes its last release n
    // frames after its start.
    if (e.frame <= UINT64_MAX - extra) return true;
    error = "frame " + frameText(e.frame) + " is too late for this event";
    return false;
  };
  if (what == "down" || what == "up" || what == "press") {
    e.kind = what == "down" ? InputEvent::Down : what == "up" ? InputEvent::Up : InputEvent::Press;
    // The argument count is tested first, since w[2] exists only when it holds.
    if (!argCount(1, "down, up and press take one key: a name, or modifiers and a name (Ctrl+C)") ||
        !combo(w[2], e.keys, error) || (e.kind == InputEvent::Press && !reach(1)))
      return std::nullopt;
  } else if (what == "text") {
    e.kind = InputEvent::Text;
    // The string may hold blanks, so it is taken from the line itself and not from the words. In
    // `10 text "a b"` the word "text" starts at offset 3, `at` becomes 7, and skipping the blank
    // gives 8, the opening quote.
    std::size_t at = std::size_t(w[1].data() - line.data()) + w[1].size();
    while (at < line.size() && isBlank(line[at])) ++at;
    if (!quoted(line.substr(at), e.text, error) || !reach(e.text.size())) return std::nullopt;
  } else if (what == "move") {
    e.kind = InputEvent::Move;
    if (!argCount(2, "move takes X Y, picture pixels") || !number(w[2], e.x) || !number(w[3], e.y) ||
        e.x < -32768 || e.x > 32767 || e.y < -32768 || e.y > 32767) {
      // Replaces the shorter message of argCount, so a wrong count and a bad number read the same.
      error = "move takes X Y, picture pixels (whole numbers from -32768 to 32767)";
      return std::nullopt;
    }
  } else if (what == "buttons") {
    e.kind = InputEvent::Buttons;
    const char* form = "buttons takes none, or any of left, right and middle";
    if (args == 0) {
      error = form;
      return std::nullopt;
    }
    // "none" counts only when it stands alone; beside other words it reaches the loop, matches no
    // bit and is refused. "left middle" gives 1 | 4 = 5.
    if (!(args == 1 && w[2] == "none")) {
      for (std::size_t i = 2; i < w.size(); ++i) {
        unsigned bit = w[i] == "left" ? 1 : w[i] == "right" ? 2 : w[i] == "middle" ? 4 : 0;
        if (bit == 0 || (e.buttons & bit)) {
          error = form + std::string(", each once");
          return std::nullopt;
        }
        e.buttons |= bit;
      }
    }
  } else if (what == "check") {
    e.kind = InputEvent::Check;
    if (!argCount(2, "check takes the screen's and the DAC's CRC-32, 8 hex digits each") ||
        !crc(w[2], e.screenCrc) || !crc(w[3], e.dacCrc)) {
      error = "check takes the screen's and the DAC's CRC-32, 8 hex digits each";
      return std::nullopt;
    }
  } else if (what == "jump") {
    e.kind = InputEvent::Jump;
    const char* form = "jump takes a whole number of PC ticks (1/35245 us), at least 1, then optionally boot or retrace R";
    if (args < 1 || !number(w[2], e.ticks) || e.ticks < 1 || e.ticks > kLongestJump) {
      error = form;
      return std::nullopt;
    }
    // A jump with neither word leaves jumpAt as InputEvent initialises it. The tests of `args`
    // come first because w[3] and w[4] exist only for those counts.
    if (args == 2 && w[3] == "boot") {
      e.jumpAt = InputEvent::AtBoot;
    } else if (args == 3 && w[3] == "retrace" && number(w[4], e.retrace)) {
      e.jumpAt = InputEvent::AtRetrace;
    } else if (args != 1) {
      error = form;
      return std::nullopt;
    }
  } else {
    error = "unknown event '" + std::string(what) + "' (down, up, press, text, move, buttons, check, jump)";
    return std::nullopt;
  }
  return e;
}

std::optional<InputScript> parseInputScript(std::string_view text, std::string& error) {
  InputScript s;
  bool header = false;
  std::uint64_t lineNo = 0;
  std::uint64_t lastFrame = 0, lastLine = 0;
  // From a checked frame to the line of its check, so that a second check can name the first.
  std::map<std::uint64_t, std::uint64_t> checkLines;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // At the last line this goes past the end and stops the loop; a newline at the very end of the
    // text therefore makes no extra empty line.
    pos = end + 1;
    ++lineNo;
    // Lines may end in CR LF; one CR is dropped, so that it does not become part of the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) return fail("the line holds a NUL byte");
    // The header must be the very first line: blank lines and # comments are skipped only after
    // it.
    if (!header) {
      std::vector<std::string_view> w = words(line);
      if (w.size() != 6 || w[0] != kInputMagic || w[2] != "program" || w[4] != "toolkit")
        return fail("the first line must be 'vgademo-input VERSION program NAME toolkit VERSION'");
      if (!number(w[1], s.version) || s.version < 1) return fail("the format's version is a whole number from 1");
      if (s.version > kInputFormatVersion)
        return fail("the file is in the input format's version " + std::to_string(s.version) +
                    "; this toolkit reads version " + std::to_string(kInputFormatVersion));
      // The words are already split at blanks; this also refuses control characters and bytes from
      // 7Fh up, so writeInputScript can put both names back as single words.
      for (std::string_view name : {w[3], w[5]})
        for (char c : name)
          if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return fail("the program's name and the toolkit's version are printable ASCII");
      s.program = w[3];
      s.toolkit = w[5];
      header = true;
      continue;
    }
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    std::string why;
    auto e = parseInputEvent(line, why);
    if (!e) return fail(why);
    // Equal frames are allowed, and their events stay in file order, which expandInput keeps
    // within a frame.
    if (!s.events.empty() && e->frame < lastFrame)
      return fail("frame " + frameText(e->frame) + " comes before frame " + frameText(lastFrame) + " of line " +
                  std::to_string(lastLine) + ": events go in frame order");
    if (e->kind == InputEvent::Check) {
      // checksOf holds one pair of checksums per frame, so a second check of the same frame would
      // replace the first unnoticed.
      auto [it, fresh] = checkLines.emplace(e->frame, lineNo);
      if (!fresh)
        return fail("frame " + frameText(e->frame) + " is checked on line " + std::to_string(it->second) + " already");
    }
    lastFrame = e->frame;
    lastLine = lineNo;
    s.events.push_back(std::move(*e));
  }
  if (!header) {
    // Reached only with an empty text, since a first line either sets `header` or fails; lineNo is
    // still 0 then.
    lineNo = 1;
    return fail("the file is empty: its first line must be 'vgademo-input VERSION program NAME toolkit VERSION'");
  }
  return s;
}

// Gives one line without its newline, in the form parseInputEvent reads.
std::string writeInputEvent(const InputEvent& e) {
  std::string out = frameText(e.frame) + ' ';
  auto keys = [&] {
    for (std::size_t i = 0; i < e.keys.size(); ++i) {
      const Key* k = e.keys[i];
      if (i > 0) out += '+';
      // The left modifiers of a combo by their short names.
      std::string_view name = k->name;
      // The last key keeps its full name; only those before it are shortened.
      if (i + 1 < e.keys.size())
        for (std::string_view m : kModifierNames)
          if (findModifier(m) == k) name = m;
      out += name;
    }
  };
  char hex[24];
  switch (e.kind) {
    case InputEvent::Down: out += "down "; keys(); break;
    case InputEvent::Up: out += "up "; keys(); break;
    case InputEvent::Press: out += "press "; keys(); break;
    case InputEvent::Text:
      out += "text \"";
      for (char c : e.text) {
        switch (c) {
          case '\\': out += "\\\\"; break;
          case '"': out += "\\\""; break;
          // Both codes become \n, so a carriage return in the text comes back as a line feed when
          // read again.
          case '\n': case 13: out += "\\n"; break;
          case '\t': out += "\\t"; break;
          case '\b': out += "\\b"; break;
          case 27: out += "\\e"; break;
          default: out += c;
        }
      }
      out += '"';
      break;
    case InputEvent::Move: out += "move " + std::to_string(e.x) + ' ' + std::to_string(e.y); break;
    case InputEvent::Buttons:
      out += "buttons";
      if (e.buttons == 0) out += " none";
      if (e.buttons & 1) out += " left";
      if (e.buttons & 2) out += " right";
      if (e.buttons & 4) out += " middle";
      break;
    case InputEvent::Check:
      // Padded with zeros because crc() accepts nothing but eight digits.
      std::snprintf(hex, sizeof hex, "%08x %08x", unsigned(e.screenCrc), unsigned(e.dacCrc));
      out += "check ";
      out += hex;
      break;
    case InputEvent::Jump:
      out += "jump " + std::to_string(e.ticks);
      if (e.jumpAt == InputEvent::AtBoot) out += " boot";
      if (e.jumpAt == InputEvent::AtRetrace) out += " retrace " + std::to_string(e.retrace);
      break;
  }
  return out;
}

std::string writeInputScript(const InputScript& s) {
  std::string out = std::string(kInputMagic) + ' ' + std::to_string(s.version) + " program " + s.program +
                    " toolkit " + s.toolkit + '\n';
  for (const InputEvent& e : s.events) out += writeInputEvent(e) + '\n';
  return out;
}

std::optional<InputScript> readInputFile(const std::string& path, std::string& error) {
  // stdio, whose errors are values: a directory opens, and its read fails.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": cannot open: " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buf[1 << 16];
  // The size is tested before each read, so the text exceeds the limit by at most one buffer
  // before the loop stops, even on a source without an end.
  std::size_t n;
  while (text.size() <= kLongestInputFile && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool failed = std::ferror(f) != 0;
  // Kept before fclose, which may change errno.
  int err = errno;
  std::fclose(f);
  if (text.size() > kLongestInputFile) {  // /dev/zero, or no input file
    error = path + ": longer than " + std::to_string(kLongestInputFile >> 20) + " MiB";
    return std::nullopt;
  }
  if (failed) {
    error = path + ": cannot read: " + std::strerror(err);
    return std::nullopt;
  }
  auto s = parseInputScript(text, error);
  if (!s) error = path + ": " + error;
  return s;
}

// Actions are appended per frame, so their order within a frame is the order in which the events
// produce them, and applyInput plays them in that order.
InputSchedule expandInput(const std::vector<InputEvent>& events) {
  InputSchedule out;
  auto make = [&](std::uint64_t f, const Key* k) { out[f].push_back({InputAction::Make, k->scan, k->extended}); };
  auto brk = [&](std::uint64_t f, const Key* k) { out[f].push_back({InputAction::Break, k->scan, k->extended}); };
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::Down:
        for (const Key* k : e.keys) make(e.frame, k);
        break;
      case InputEvent::Up:
        // Released in reverse, so for Ctrl+C the C comes up while Ctrl is still held.
        for (auto k = e.keys.rbegin(); k != e.keys.rend(); ++k) brk(e.frame, *k);
        break;
      case InputEvent::Press:
        for (const Key* k : e.keys) make(e.frame, k);
        // The release falls on the next frame, so the key is down for one frame. The sum cannot
        // wrap for parsed events, as parseInputEvent refuses a press on the last possible frame.
        for (auto k = e.keys.rbegin(); k != e.keys.rend(); ++k) brk(e.frame + 1, *k);
        break;
      case InputEvent::Text: {
        const Key* shift = findKey("LeftShift");
        std::uint64_t f = e.frame;
        // One character per frame, each released as the next is pressed. "ab" at frame 10 makes a
        // at 10, breaks a and makes b at 11, and breaks b at 12. The break is appended before the
        // next character's make, so a doubled letter is two strokes.
        for (char c : e.text) {
          KeyStroke s = strokeFor(c);
          if (!s.key) continue;  // the parser lets none through
          if (s.shift) make(f, shift);
          make(f, s.key);
          brk(f + 1, s.key);
          if (s.shift) brk(f + 1, shift);
          ++f;
        }
        break;
      }
      case InputEvent::Move: out[e.frame].push_back({InputAction::Move, 0, false, e.x, e.y}); break;
      case InputEvent::Buttons: out[e.frame].push_back({InputAction::Buttons, 0, false, 0, 0, e.buttons}); break;
      case InputEvent::Jump:   // at the PC's own points, not at the frame's start (JumpReplay)
      case InputEvent::Check: break;
    }
  }
  return out;
}

// If a frame had several checks the last would count; parseInputScript lets only one through.
FrameChecks checksOf(const std::vector<InputEvent>& events) {
  FrameChecks c;
  for (const InputEvent& e : events)
    if (e.kind == InputEvent::Check) c[e.frame] = {e.screenCrc, e.dacCrc};
  return c;
}

namespace {

// Holds no state of its own: each call goes straight to the pc function of the same name.
class PcInput : public InputTarget {
 public:
  bool keyMake(int scan, bool extended) override { return pc::keyMake(scan, extended); }
  void keyBreak(int scan, bool extended) override { pc::keyBreak(scan, extended); }
  void mouseMoveTo(int x, int y) override { pc::mouseMoveTo(x, y); }
  void mouseButtons(unsigned buttons) override { pc::mouseButtons(buttons); }
  void releaseKeys() override { pc::releaseKeys(); }
};

}  // namespace

// The one instance is made at the first call and lasts as long as the program, so callers may keep
// the reference.
InputTarget& pcInput() {
  static PcInput pcIn;
  return pcIn;
}

// Returns how many key makes the target accepted; breaks, mouse actions and makes answered with
// false do not count. A frame without actions gives 0 and leaves the target untouched.
int applyInput(const InputSchedule& schedule, std::uint64_t n, InputTarget& target) {
  auto it = schedule.find(n);
  if (it == schedule.end()) return 0;
  int entered = 0;
  for (const InputAction& a : it->second) {
    switch (a.kind) {
      case InputAction::Make: entered += target.keyMake(a.scan, a.extended) ? 1 : 0; break;
      case InputAction::Break: target.keyBreak(a.scan, a.extended); break;
      case InputAction::Move: target.mouseMoveTo(a.x, a.y); break;
      case InputAction::Buttons: target.mouseButtons(a.buttons); break;
    }
  }
  return entered;
}

}  // namespace host
