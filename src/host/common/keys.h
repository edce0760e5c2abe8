// What a key press puts into the PC's keyboard buffer. Front ends name the
// key (the window from SDL's key, the web page from the browser's), and one
// table gives the code: the character for printable keys, 13 for Enter, 27
// for Esc, 8 for Backspace, 9 for Tab, 0 for other keys (arrows, function
// keys, ...: the BIOS gives them an extended code only, and the demo reads
// no key's value), and -1 for a modifier alone, which the BIOS never buffers.
#pragma once
#include <array>
#include <string_view>

namespace host {

struct PcKey {
  std::string_view name;  // the name a browser gives the key (KeyboardEvent.key)
  int code;
};

namespace keys_detail {

inline constexpr PcKey kNamed[] = {
    {"Enter", 13}, {"Escape", 27}, {"Backspace", 8}, {"Tab", 9},
    {"Shift", -1}, {"Control", -1}, {"Alt", -1}, {"AltGraph", -1}, {"Meta", -1}, {"OS", -1},
    {"Super", -1}, {"Hyper", -1}, {"Fn", -1}, {"FnLock", -1}, {"CapsLock", -1}, {"NumLock", -1},
    {"ScrollLock", -1}, {"Symbol", -1}, {"SymbolLock", -1},
};
inline constexpr char kPrintable[] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
inline constexpr std::size_t kPrintableCount = sizeof kPrintable - 1;

}  // namespace keys_detail

// Every key that gives a code other than 0, printable characters first.
inline constexpr auto kPcKeys = [] {
  using namespace keys_detail;
  std::array<PcKey, kPrintableCount + std::size(kNamed)> t{};
  for (std::size_t i = 0; i < kPrintableCount; ++i)
    t[i] = {std::string_view(kPrintable + i, 1), int(static_cast<unsigned char>(kPrintable[i]))};
  for (std::size_t i = 0; i < std::size(kNamed); ++i) t[kPrintableCount + i] = kNamed[i];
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
