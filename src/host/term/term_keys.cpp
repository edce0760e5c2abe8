#include "host/term/term_keys.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "host/common/keys.h"

namespace host::term {
namespace {

// The US layout's printable keys, unshifted and shifted, position by position.
constexpr char kUnshifted[] = "`1234567890-=[]\\;',./abcdefghijklmnopqrstuvwxyz";
constexpr char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(sizeof kUnshifted == sizeof kShifted);

// The modifier a key is, as a bit (0 for other keys).
unsigned modifierOf(std::string_view name) {
  if (name == key::kLeftShift || name == key::kRightShift) return kShift;
  if (name == key::kLeftCtrl || name == key::kRightCtrl) return kCtrl;
  if (name == key::kLeftAlt || name == key::kRightAlt) return kAlt;
  return 0;
}

constexpr std::array<std::pair<unsigned, std::string_view>, 3> kModifierKeys = {
    {{kShift, key::kLeftShift}, {kCtrl, key::kLeftCtrl}, {kAlt, key::kLeftAlt}}};

int modIndex(unsigned bit) { return bit == kShift ? 0 : bit == kCtrl ? 1 : 2; }

// A sequence's parameters: fields split by ';', each split by ':'; an
// empty one is -1. Values are capped, so that no number overflows.
using Fields = std::vector<std::vector<long>>;
Fields parseFields(std::string_view p) {
  Fields f(1, std::vector<long>(1, -1));
  for (char c : p) {
    if (c == ';') f.push_back(std::vector<long>(1, -1));
    else if (c == ':') f.back().push_back(-1);
    else if (c >= '0' && c <= '9') {
      long& v = f.back().back();
      v = std::min(1000000L, (v < 0 ? 0 : v) * 10 + (c - '0'));
    }
  }
  return f;
}
long field(const Fields& f, std::size_t i, std::size_t sub, long dflt) {
  return i < f.size() && sub < f[i].size() && f[i][sub] >= 0 ? f[i][sub] : dflt;
}

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4 (and others we
// have no key for).
unsigned modsFrom(long m) {
  if (m < 1) return 0;
  m -= 1;
  return (m & 1 ? kShift : 0) | (m & 2 ? kAlt : 0) | (m & 4 ? kCtrl : 0);
}
KeyAction actionFrom(long e) {
  return e == 2 ? KeyAction::Repeat : e == 3 ? KeyAction::Release : KeyAction::Press;
}

std::string_view tildeKey(long n) {
  switch (n) {
    case 1: case 7: return key::kHome;
    case 2: return key::kInsert;
    case 3: return key::kDelete;
    case 4: case 8: return key::kEnd;
    case 5: return key::kPageUp;
    case 6: return key::kPageDown;
    case 11: return key::kF1;
    case 12: return key::kF2;
    case 13: return key::kF3;
    case 14: return key::kF4;
    case 15: return key::kF5;
    case 17: return key::kF6;
    case 18: return key::kF7;
    case 19: return key::kF8;
    case 20: return key::kF9;
    case 21: return key::kF10;
    case 23: return key::kF11;
    case 24: return key::kF12;
    default: return {};
  }
}

std::string_view letterKey(char final) {
  switch (final) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return key::kRight;
    case 'D': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    case 'P': return key::kF1;
    case 'Q': return key::kF2;
    case 'R': return key::kF3;
    case 'S': return key::kF4;
    default: return {};
  }
}

}  // namespace

CharKey usKeyForChar(char c) {
  if (c == ' ') return {key::kSpace, false};
  for (std::size_t i = 0; i + 1 < sizeof kUnshifted; ++i) {
    if (kUnshifted[i] == c) return {std::string_view(kUnshifted + i, 1), false};
    if (kShifted[i] == c) return {std::string_view(kUnshifted + i, 1), true};
  }
  return {};
}

char usCharForKey(std::string_view name, bool shift) {
  if (name == key::kSpace) return ' ';
  if (name.size() != 1) return 0;
  for (std::size_t i = 0; i + 1 < sizeof kUnshifted; ++i)
    if (kUnshifted[i] == name[0]) return shift ? kShifted[i] : kUnshifted[i];
  return 0;
}

std::optional<ScanCode> scanCodeFor(std::string_view name) {
  // The one key table's names; a punctuation key is named here by its
  // unshifted character, which the table finds as the key that types it.
  const Key* k = findKey(name);
  if (!k && name.size() == 1) k = strokeFor(name[0]).key;
  if (!k) return std::nullopt;
  return ScanCode{k->scan, k->extended};
}

void KeyDecoder::key(std::string_view name, unsigned mods, KeyAction action, char ch,
                     std::vector<TermInput>& out) {
  if (name.empty()) return;
  TermInput in{TermInput::Kind::Key, {name, mods, action, ch, false}, {}};
  out.push_back(in);
}

// One byte outside a sequence, with the modifiers an ESC before it gave.
void KeyDecoder::byte(unsigned char b, unsigned mods, std::vector<TermInput>& out) {
  auto ctrl = [&](std::string_view name) { key(name, mods | kCtrl, KeyAction::Press, 0, out); };
  if (b == 0x03) key(key::kInterrupt, 0, KeyAction::Press, 0, out);
  else if (b == '\r') key(key::kEnter, mods, KeyAction::Press, 0, out);
  else if (b == '\t') key(key::kTab, mods, KeyAction::Press, 0, out);
  else if (b == 0x7F || b == 0x08) key(key::kBackspace, mods, KeyAction::Press, 0, out);
  else if (b == 0x00) ctrl(key::kSpace);
  else if (b >= 0x01 && b <= 0x1A) ctrl(std::string_view(kUnshifted + 21 + (b - 1), 1));  // Ctrl+a..z
  else if (b == 0x1C) ctrl("\\");
  else if (b == 0x1D) ctrl("]");
  else if (b == 0x1E) ctrl("6");
  else if (b == 0x1F) ctrl("-");
  else if (b >= 0x20 && b <= 0x7E) {
    CharKey k = usKeyForChar(char(b));
    key(k.name, mods | (k.shift ? kShift : 0), KeyAction::Press, char(b), out);
  }
  // 80h and above: UTF-8 of characters no US key types; dropped.
}

void KeyDecoder::sequence(char final, std::vector<TermInput>& out) {
  bool alt = std::exchange(altSequence_, false);
  std::string_view p = params_;
  char priv = !p.empty() && p[0] >= '<' && p[0] <= '?' ? p[0] : 0;
  Fields f = parseFields(priv ? p.substr(1) : p);
  if (state_ == State::Csi && priv == '<' && (final == 'M' || final == 'm')) {
    // SGR mouse: button code; column; row (1-based). +4 Shift, +8 Alt,
    // +16 Ctrl, +32 motion, +64 the wheel (no button of the PC's mouse).
    long b = field(f, 0, 0, -1), x = field(f, 1, 0, -1), y = field(f, 2, 0, -1);
    if (b < 0 || x < 1 || y < 1) return;
    static constexpr unsigned kBit[4] = {1, 4, 2, 0};  // left, middle, right, none
    unsigned bit = (b & 128) ? 0 : kBit[b & 3];
    if (b & 64) {
      // The wheel: only the position.
    } else if (b & 32) {
      buttons_ = bit ? (buttons_ | bit) : 0;  // motion: the lowest held button, or none
    } else if (final == 'M') {
      buttons_ |= bit;
    } else {
      buttons_ &= ~bit;
    }
    out.push_back({TermInput::Kind::Mouse, {}, {int(x - 1), int(y - 1), buttons_}});
    return;
  }
  if (state_ == State::Csi && priv == '?' && final == 'u') {
    releases_ = (field(f, 0, 0, 0) & 2) != 0;  // the protocol's flags: 2 reports event types
    return;
  }
  if (state_ == State::Csi && !priv && p.empty() && final == 'O') {
    out.push_back({TermInput::Kind::FocusLost, {}, {}});
    return;
  }
  if (priv) return;  // replies and reports of no key
  std::string_view name;
  char ch = 0;
  long modsField = field(f, 1, 0, 1), event = field(f, 1, 1, 1);
  bool hasEvent = f.size() > 1 && f[1].size() > 1;
  if (state_ == State::Ss3) {
    name = letterKey(final);
    if (f.size() == 1) modsField = field(f, 0, 0, 1);  // ESC O 5 A, as a few terminals send it
  } else if (final == 'u' || (final == '~' && field(f, 0, 0, 0) == 27)) {
    // The keyboard protocol's CSI code;mods:event u, and xterm's
    // CSI 27;mods;code ~ for the keys it otherwise sends as plain bytes.
    long code = final == 'u' ? field(f, 0, 0, -1) : field(f, 2, 0, -1);
    if (final == '~') hasEvent = false, event = 1;
    unsigned mods = modsFrom(modsField);
    switch (code) {
      case 9: name = key::kTab; break;
      case 13: name = key::kEnter; break;
      case 27: name = key::kEscape; break;
      case 8: case 127: name = key::kBackspace; break;
      case 57358: name = key::kCapsLock; break;
      case 57441: name = key::kLeftShift; break;
      case 57442: name = key::kLeftCtrl; break;
      case 57443: name = key::kLeftAlt; break;
      case 57447: name = key::kRightShift; break;
      case 57448: name = key::kRightCtrl; break;
      case 57449: name = key::kRightAlt; break;
      default:
        if (code >= 0x20 && code <= 0x7E) {
          if ((code == 'c' || code == 'C') && (mods & kCtrl)) {
            // The way out, however it is reported; its release is no key.
            if (actionFrom(event) != KeyAction::Release) key(key::kInterrupt, 0, KeyAction::Press, 0, out);
            return;
          }
          CharKey k = usKeyForChar(char(code));
          name = k.name;
          if (k.shift) modsField = 1 + ((modsField - 1) | 1);
        }
        break;
    }
  } else if (final == '~') {
    name = tildeKey(field(f, 0, 0, -1));
  } else {
    name = letterKey(final);
  }
  if (name.empty()) return;
  key(name, modsFrom(modsField) | (alt ? kAlt : 0), actionFrom(event), ch, out);
  out.back().key.releaseReported = releases_ || hasEvent;
}

std::vector<TermInput> KeyDecoder::feed(const char* bytes, std::size_t n) {
  std::vector<TermInput> out;
  for (std::size_t i = 0; i < n; ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (state_ == State::Csi || state_ == State::Ss3) {
      if (b >= 0x20 && b <= 0x3F) {
        // Parameters and intermediates; a sequence longer than any key's
        // is kept to its final byte and dropped there.
        if (params_.size() < 64) params_ += char(b);
        else tooLong_ = true;
        continue;
      }
      if (b >= 0x40 && b <= 0x7E) {
        if (!tooLong_) sequence(char(b), out);
        state_ = State::Ground;
        continue;
      }
      if (b == 0x1B) {
        state_ = State::Escape;  // a new sequence cuts the old one
        continue;
      }
      if (b < 0x20) continue;  // a control byte inside a sequence
      state_ = State::Ground;  // not a sequence after all
      continue;
    }
    if (state_ == State::Escape) {
      state_ = State::Ground;
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::Csi : State::Ss3;
        params_.clear();
        tooLong_ = false;
        continue;
      }
      altSequence_ = false;
      if (b == 0x1B) {
        // ESC ESC [: Alt with a key's sequence, as rxvt sends it; else
        // the first ESC was the Esc key.
        if (i + 2 < n && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
          altSequence_ = true;
          state_ = State::Escape;
          continue;
        }
        key(key::kEscape, 0, KeyAction::Press, 0, out);
        state_ = State::Escape;
        continue;
      }
      byte(b, kAlt, out);  // ESC before a key: Alt with it
      continue;
    }
    if (b == 0x1B) state_ = State::Escape;
    else byte(b, 0, out);
  }
  if (state_ == State::Escape) {
    key(key::kEscape, 0, KeyAction::Press, 0, out);
    state_ = State::Ground;
  }
  return out;
}

// --- HeldKeys ------------------------------------------------------------------

void HeldKeys::release(std::size_t i, std::vector<ScanStep>& out) {
  Held h = held_[i];
  held_.erase(held_.begin() + std::ptrdiff_t(i));
  out.push_back({h.code, false});
  for (auto [bit, name] : kModifierKeys) {
    if (!(h.needs & bit)) continue;
    int k = modIndex(bit);
    // The modifier we made goes up with the last key that needs it.
    if (--modsDown_[k] == 0 && wrapped_[k]) {
      wrapped_[k] = false;
      out.push_back({*scanCodeFor(name), false});
    }
  }
}

void HeldKeys::feed(const KeyEvent& e, std::vector<ScanStep>& out) {
  std::optional<ScanCode> code = scanCodeFor(e.name);
  if (!code) return;
  auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.code == *code; });
  if (e.action == KeyAction::Release) {
    if (it != held_.end()) release(std::size_t(it - held_.begin()), out);
    return;
  }
  unsigned own = modifierOf(e.name);
  if (it != held_.end()) {
    if (it->mods == e.mods) {
      // Typematic: the same key again, made again and held longer.
      it->framesLeft = e.releaseReported ? -1 : kHoldFrames;
      out.push_back({*code, true});
      return;
    }
    release(std::size_t(it - held_.begin()), out);  // the same key with other modifiers
  }
  Held h{*code, e.mods, e.mods | own, e.releaseReported ? -1 : kHoldFrames};
  for (auto [bit, name] : kModifierKeys) {
    if (!(h.needs & bit)) continue;
    int k = modIndex(bit);
    if (own & bit) {
      wrapped_[k] = false;  // the key itself holds it now
    } else if (modsDown_[k] == 0) {
      out.push_back({*scanCodeFor(name), true});
      wrapped_[k] = true;
    }
    ++modsDown_[k];
  }
  held_.push_back(h);
  out.push_back({*code, true});
}

void HeldKeys::frame(std::vector<ScanStep>& out) {
  for (std::size_t i = held_.size(); i-- > 0;)
    if (held_[i].framesLeft > 0 && --held_[i].framesLeft == 0) release(i, out);
}

void HeldKeys::forget() {
  held_.clear();
  std::fill(std::begin(modsDown_), std::end(modsDown_), 0u);
  std::fill(std::begin(wrapped_), std::end(wrapped_), false);
}

Point picturePoint(const CellLayout& l, int col, int row) {
  if (l.tooSmall || l.width <= 0 || l.height <= 0) return {0, 0, false};
  // The middle of the cell, in picture pixels; floor division keeps a
  // cell left of or above the picture outside it.
  auto at = [](int cell, int first, int cells, int pixels) {
    long num = long(2 * (cell - first) + 1) * pixels, den = 2L * cells;
    return int(num >= 0 ? num / den : -((-num + den - 1) / den));
  };
  return {at(col, l.left, l.width, 320), at(row, l.top, l.height, 200), true};
}

}  // namespace host::term
