#include "host/common/key_action.h"

namespace host {

KeyAction keyAction(const KeyPress& k, bool paused) {
  if (k.fullScreen) return k.repeat ? KeyAction::None : KeyAction::FullScreen;
  if (paused) return !k.repeat && (k.pauseKey || k.code >= 0) ? KeyAction::Resume : KeyAction::None;
  if (k.pauseKey) return k.repeat ? KeyAction::None : KeyAction::Pause;
  return k.code >= 0 ? KeyAction::ToProgram : KeyAction::None;
}

}  // namespace host
