// The PC's keys: one table for every front end and for the input format.
//
// A key is a position on the keyboard, named by its set-1 scan code, the
// code the keyboard controller hands the BIOS (make code; the break code is
// the same with bit 7 set). The grey keys added by the 101-key keyboard
// send an E0h prefix before their code: `extended`. Each key also carries
// its name in the docs and the input format, the browser's
// KeyboardEvent.code for the same position, and the characters the US
// layout gives it, unshifted and with Shift (0: none). The keypad's keys
// carry no characters here: what they give depends on Num Lock, which is
// the BIOS's business; text is always typed on the main keys.
//
// Pause (E1h 1Dh 45h, no break code) is not a key of this table: every
// front end keeps it for itself, and no level of the PC sees it. The keys
// the front ends keep are host::kReservedKeys (host/common/key_action.h).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace host {

struct Key {
  std::string_view name;     // as the docs and the input format write it
  std::uint8_t scan;         // set-1 make code, 01h..58h
  bool extended;             // sent after an E0h prefix
  std::string_view code;     // the browser's KeyboardEvent.code
  char plain = 0, shifted = 0;  // US layout; 0: no character
};

inline constexpr Key kKeys[] = {
    // name          scan  E0     browser code      chars
    {"Escape", 0x01, false, "Escape", 27, 27},
    {"1", 0x02, false, "Digit1", '1', '!'},
    {"2", 0x03, false, "Digit2", '2', '@'},
    {"3", 0x04, false, "Digit3", '3', '#'},
    {"4", 0x05, false, "Digit4", '4', '$'},
    {"5", 0x06, false, "Digit5", '5', '%'},
    {"6", 0x07, false, "Digit6", '6', '^'},
    {"7", 0x08, false, "Digit7", '7', '&'},
    {"8", 0x09, false, "Digit8", '8', '*'},
    {"9", 0x0A, false, "Digit9", '9', '('},
    {"0", 0x0B, false, "Digit0", '0', ')'},
    {"Minus", 0x0C, false, "Minus", '-', '_'},
    {"Equals", 0x0D, false, "Equal", '=', '+'},
    {"Backspace", 0x0E, false, "Backspace", 8, 8},
    {"Tab", 0x0F, false, "Tab", 9, 9},
    {"q", 0x10, false, "KeyQ", 'q', 'Q'},
    {"w", 0x11, false, "KeyW", 'w', 'W'},
    {"e", 0x12, false, "KeyE", 'e', 'E'},
    {"r", 0x13, false, "KeyR", 'r', 'R'},
    {"t", 0x14, false, "KeyT", 't', 'T'},
    {"y", 0x15, false, "KeyY", 'y', 'Y'},
    {"u", 0x16, false, "KeyU", 'u', 'U'},
    {"i", 0x17, false, "KeyI", 'i', 'I'},
    {"o", 0x18, false, "KeyO", 'o', 'O'},
    {"p", 0x19, false, "KeyP", 'p', 'P'},
    {"LeftBracket", 0x1A, false, "BracketLeft", '[', '{'},
    {"RightBracket", 0x1B, false, "BracketRight", ']', '}'},
    {"Enter", 0x1C, false, "Enter", 13, 13},
    {"LeftCtrl", 0x1D, false, "ControlLeft"},
    {"a", 0x1E, false, "KeyA", 'a', 'A'},
    {"s", 0x1F, false, "KeyS", 's', 'S'},
    {"d", 0x20, false, "KeyD", 'd', 'D'},
    {"f", 0x21, false, "KeyF", 'f', 'F'},
    {"g", 0x22, false, "KeyG", 'g', 'G'},
    {"h", 0x23, false, "KeyH", 'h', 'H'},
    {"j", 0x24, false, "KeyJ", 'j', 'J'},
    {"k", 0x25, false, "KeyK", 'k', 'K'},
    {"l", 0x26, false, "KeyL", 'l', 'L'},
    {"Semicolon", 0x27, false, "Semicolon", ';', ':'},
    {"Quote", 0x28, false, "Quote", '\'', '"'},
    {"Backquote", 0x29, false, "Backquote", '`', '~'},
    {"LeftShift", 0x2A, false, "ShiftLeft"},
    {"Backslash", 0x2B, false, "Backslash", '\\', '|'},
    {"z", 0x2C, false, "KeyZ", 'z', 'Z'},
    {"x", 0x2D, false, "KeyX", 'x', 'X'},
    {"c", 0x2E, false, "KeyC", 'c', 'C'},
    {"v", 0x2F, false, "KeyV", 'v', 'V'},
    {"b", 0x30, false, "KeyB", 'b', 'B'},
    {"n", 0x31, false, "KeyN", 'n', 'N'},
    {"m", 0x32, false, "KeyM", 'm', 'M'},
    {"Comma", 0x33, false, "Comma", ',', '<'},
    {"Period", 0x34, false, "Period", '.', '>'},
    {"Slash", 0x35, false, "Slash", '/', '?'},
    {"RightShift", 0x36, false, "ShiftRight"},
    {"KeypadMultiply", 0x37, false, "NumpadMultiply"},
    {"LeftAlt", 0x38, false, "AltLeft"},
    {"Space", 0x39, false, "Space", ' ', ' '},
    {"CapsLock", 0x3A, false, "CapsLock"},
    {"F1", 0x3B, false, "F1"},
    {"F2", 0x3C, false, "F2"},
    {"F3", 0x3D, false, "F3"},
    {"F4", 0x3E, false, "F4"},
    {"F5", 0x3F, false, "F5"},
    {"F6", 0x40, false, "F6"},
    {"F7", 0x41, false, "F7"},
    {"F8", 0x42, false, "F8"},
    {"F9", 0x43, false, "F9"},
    {"F10", 0x44, false, "F10"},
    {"NumLock", 0x45, false, "NumLock"},
    {"ScrollLock", 0x46, false, "ScrollLock"},
    {"Keypad7", 0x47, false, "Numpad7"},
    {"Keypad8", 0x48, false, "Numpad8"},
    {"Keypad9", 0x49, false, "Numpad9"},
    {"KeypadMinus", 0x4A, false, "NumpadSubtract"},
    {"Keypad4", 0x4B, false, "Numpad4"},
    {"Keypad5", 0x4C, false, "Numpad5"},
    {"Keypad6", 0x4D, false, "Numpad6"},
    {"KeypadPlus", 0x4E, false, "NumpadAdd"},
    {"Keypad1", 0x4F, false, "Numpad1"},
    {"Keypad2", 0x50, false, "Numpad2"},
    {"Keypad3", 0x51, false, "Numpad3"},
    {"Keypad0", 0x52, false, "Numpad0"},
    {"KeypadPeriod", 0x53, false, "NumpadDecimal"},
    {"Key102", 0x56, false, "IntlBackslash"},  // the 102-key keyboard's extra key, left of z
    {"F11", 0x57, false, "F11"},
    {"F12", 0x58, false, "F12"},
    // The grey keys: E0h, then the code of the keypad or main key they copy.
    {"KeypadEnter", 0x1C, true, "NumpadEnter"},
    {"RightCtrl", 0x1D, true, "ControlRight"},
    {"KeypadDivide", 0x35, true, "NumpadDivide"},
    {"PrintScreen", 0x37, true, "PrintScreen"},
    {"RightAlt", 0x38, true, "AltRight"},
    {"Home", 0x47, true, "Home"},
    {"Up", 0x48, true, "ArrowUp"},
    {"PageUp", 0x49, true, "PageUp"},
    {"Left", 0x4B, true, "ArrowLeft"},
    {"Right", 0x4D, true, "ArrowRight"},
    {"End", 0x4F, true, "End"},
    {"Down", 0x50, true, "ArrowDown"},
    {"PageDown", 0x51, true, "PageDown"},
    {"Insert", 0x52, true, "Insert"},
    {"Delete", 0x53, true, "Delete"},
};

namespace keys_detail {

constexpr bool isLetterName(std::string_view n) { return n.size() == 1 && n[0] >= 'a' && n[0] <= 'z'; }

// No two keys share a name, a browser code, a scan code or a character, and
// every scan code is a make code (bit 7 clear).
constexpr bool tableIsSound() {
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    const Key& a = kKeys[i];
    if (a.scan == 0 || a.scan > 0x58 || a.name.empty() || a.code.empty()) return false;
    if (a.name.find('+') != std::string_view::npos) return false;  // '+' joins combos
    for (std::size_t j = i + 1; j < std::size(kKeys); ++j) {
      const Key& b = kKeys[j];
      if (a.name == b.name || a.code == b.code) return false;
      if (a.scan == b.scan && a.extended == b.extended) return false;
      for (char c : {a.plain, a.shifted})
        if (c != 0 && (c == b.plain || c == b.shifted)) return false;
    }
  }
  return true;
}

}  // namespace keys_detail

static_assert(keys_detail::tableIsSound(), "two keys of kKeys share a name, code, scan code or character");

// The key of that name: the table's name, or a letter in upper case
// ("C" is the key c; Shift is never implied by a name). Null for none.
constexpr const Key* findKey(std::string_view name) {
  char lower[1] = {};
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    lower[0] = char(name[0] - 'A' + 'a');
    name = std::string_view(lower, 1);
  }
  for (const Key& k : kKeys)
    if (k.name == name) return &k;
  return nullptr;
}

// The key at a browser's KeyboardEvent.code; null for none.
constexpr const Key* findKeyByCode(std::string_view code) {
  for (const Key& k : kKeys)
    if (k.code == code) return &k;
  return nullptr;
}

// The key with that make code; null for none.
constexpr const Key* findKeyByScan(int scan, bool extended) {
  for (const Key& k : kKeys)
    if (k.scan == scan && k.extended == extended) return &k;
  return nullptr;
}

// How the US layout types a character: its key, and whether Shift is held.
struct KeyStroke {
  const Key* key = nullptr;  // null: no key gives the character
  bool shift = false;
};
constexpr KeyStroke strokeFor(char c) {
  if (c == '\n') c = 13;  // a new line is typed with Enter
  if (c == 0) return {};
  for (const Key& k : kKeys) {
    if (k.plain == c) return {&k, false};
    if (k.shifted == c) return {&k, true};
  }
  return {};
}

// The modifiers a combo such as Ctrl+C names, and the left key each means.
inline constexpr std::string_view kModifierNames[] = {"Ctrl", "Shift", "Alt"};
constexpr const Key* findModifier(std::string_view name) {
  if (name == "Ctrl") return findKey("LeftCtrl");
  if (name == "Shift") return findKey("LeftShift");
  if (name == "Alt") return findKey("LeftAlt");
  for (std::string_view n : {"LeftCtrl", "RightCtrl", "LeftShift", "RightShift", "LeftAlt", "RightAlt"})
    if (name == n) return findKey(n);
  return nullptr;
}

// --- What a key press puts into the keyboard buffer, by the browser's key name --
// The front ends that still push characters name the key as a browser's
// KeyboardEvent.key does: the character for a printable key (from the
// table above, with or without Shift), Enter 13, Escape 27, Backspace 8,
// Tab 9; -1 for a modifier alone, which the BIOS never buffers; 0 for any
// other key (arrows, function keys: the BIOS gives them an extended code
// only).
struct PcKey {
  std::string_view name;  // KeyboardEvent.key
  int code;
};

namespace keys_detail {

inline constexpr std::string_view kModifierKeyNames[] = {
    "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper", "Fn", "FnLock",
    "CapsLock", "NumLock", "ScrollLock", "Symbol", "SymbolLock",
};
inline constexpr std::string_view kControlKeyNames[] = {"Enter", "Escape", "Backspace", "Tab"};

// The printable characters of the table, each once (Space gives ' ' both
// ways), in the table's order.
inline constexpr auto kPrintableChars = [] {
  std::array<char, 95> t{};
  std::size_t n = 0;
  for (const Key& k : kKeys) {
    if (k.plain >= ' ' && k.plain <= '~') t[n++] = k.plain;
    if (k.shifted >= ' ' && k.shifted <= '~' && k.shifted != k.plain) t[n++] = k.shifted;
  }
  return t;
}();

}  // namespace keys_detail

// Every key name that gives a code other than 0: printable characters
// first, then Enter, Escape, Backspace, Tab and the modifiers.
inline constexpr auto kPcKeys = [] {
  using namespace keys_detail;
  std::array<PcKey, kPrintableChars.size() + std::size(kControlKeyNames) + std::size(kModifierKeyNames)> t{};
  std::size_t n = 0;
  for (const char& c : kPrintableChars) t[n++] = {std::string_view(&c, 1), int(static_cast<unsigned char>(c))};
  for (std::string_view name : kControlKeyNames) t[n++] = {name, findKey(name)->plain};
  for (std::string_view name : kModifierKeyNames) t[n++] = {name, -1};
  return t;
}();

// One code per name: the page's object and the lookup below must agree.
inline constexpr bool kPcKeyNamesDiffer = [] {
  for (std::size_t i = 0; i < kPcKeys.size(); ++i)
    for (std::size_t j = i + 1; j < kPcKeys.size(); ++j)
      if (kPcKeys[i].name == kPcKeys[j].name) return false;
  return true;
}();
static_assert(kPcKeyNamesDiffer, "a key is named twice in kPcKeys");

// The code for the key named `name`: its entry in kPcKeys, 0 for any other.
constexpr int pcKeyCode(std::string_view name) {
  for (const PcKey& k : kPcKeys)
    if (k.name == name) return k.code;
  return 0;
}

}  // namespace host
