// NULL: the program shell: start-up, the scenes in order, shutdown, and
// the reset that brings every module back to its start.
#include "shell/null.h"

#include "effects/flame_internal.h"
#include "effects/wave_internal.h"
#include <vgademo/glib.h>
#include "gfx/glib_internal.h"
#include "palette/palette_internal.h"
#include "scenes/flamdemo.h"
#include "scenes/flamdemo_internal.h"
#include "scenes/plasdemo.h"
#include "scenes/plasdemo_internal.h"
#include "scenes/tembreldemo.h"
#include <vgademo/hanout.h>
#include "text/hanout_internal.h"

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
void reset() {
  glib::reset();
  hanout::reset();
  palette::reset();
  flame::reset();
  wave_table::reset();
  plasdemo::reset();
  flamdemo::reset();
}

void main() {
  reset();
  _Initialize();
  demo();
  _CloseAll();
}
}  // namespace shell
