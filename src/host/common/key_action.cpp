#include "host/common/key_action.h"

#include "host/common/keys.h"

namespace host {

namespace {

// The modifiers a combo names, and its key: "Shift+F12" -> Shift, "F12".
struct Combo {
  Modifiers mods;
  int count = 0;
  std::string_view key;
};

Combo parseCombo(std::string_view s) {
  Combo c;
  for (std::size_t plus; (plus = s.find('+')) != std::string_view::npos; s.remove_prefix(plus + 1)) {
    std::string_view m = s.substr(0, plus);
    if (m == "Shift") c.mods.shift = true;
    else if (m == "Ctrl") c.mods.ctrl = true;
    else if (m == "Alt") c.mods.alt = true;
    ++c.count;
  }
  c.key = s;
  return c;
}

bool reservedIn(const ReservedKey& r, FrontEndKind where) {
  switch (where) {
    case FrontEndKind::Window: return r.window;
    case FrontEndKind::Terminal: return r.terminal;
    case FrontEndKind::Page: return r.page;
  }
  return false;
}

}  // namespace

Reserved reservedKey(std::string_view key, Modifiers held, FrontEndKind where) {
  Reserved best = Reserved::None;
  int bestCount = -1;
  for (const ReservedKey& r : kReservedKeys) {
    if (!reservedIn(r, where)) continue;
    Combo c = parseCombo(r.keys);
    // "C" of Ctrl+C is the key c, as the input format reads it.
    bool same = c.key == key || (findKey(c.key) != nullptr && findKey(c.key) == findKey(key));
    if (!same || (c.mods.shift && !held.shift) || (c.mods.ctrl && !held.ctrl) ||
        (c.mods.alt && !held.alt) || c.count <= bestCount)
      continue;
    best = r.what;
    bestCount = c.count;
  }
  return best;
}

KeyAction keyAction(const KeyPress& k, bool paused) {
  if (k.fullScreen) return k.repeat ? KeyAction::None : KeyAction::FullScreen;
  // A picture of the screen is taken paused too: the frame on screen is the same.
  if (k.screenshot || k.gif) return k.repeat ? KeyAction::None : k.gif ? KeyAction::Gif : KeyAction::Screenshot;
  if (paused) return !k.repeat && (k.pauseKey || k.code >= 0) ? KeyAction::Resume : KeyAction::None;
  if (k.pauseKey) return k.repeat ? KeyAction::None : KeyAction::Pause;
  return k.code >= 0 || k.makeBreak ? KeyAction::ToProgram : KeyAction::None;
}

}  // namespace host
