// NULL: the program shell.
#include "shell/null.h"

#include <vgademo/glib.h>
#include "scenes/flamdemo.h"
#include "scenes/plasdemo.h"
#include "scenes/tembreldemo.h"
#include "text/hanout.h"

void _Initialize() {
  _Init0x13();
  _MCFlag = 0;
  _BkColor = SC(253);
}

// The scenes in their fixed order; nothing can skip, repeat or reorder them.
void demo() {
  plasmaDemo();
  Tembrel();
  flameDemo();
}

void _CloseAll() { _Close0x13(); }

namespace shell {
void main() {
  _Initialize();
  demo();
  _CloseAll();
}
}  // namespace shell
