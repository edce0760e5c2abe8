// NULL: the program shell. Start-up, the three scenes in their fixed order,
// shutdown.
#pragma once

void _Initialize();
void demo();
void _CloseAll();

namespace shell {
// The period program's main: _Initialize, demo, _CloseAll. It begins with
// reset(), so that every run in a process starts as the first one did.
void main();

// Brings every module's state back to its start values: the off-screen
// buffer (released, _VBuff null), the text state and glyph buffers, the
// scratch palettes and the filter range, the flame field (released) and its
// seeds, the sine table, and the scenes' palettes (the plasma palette, which
// its scene turns in place, and the fire palettes). The machine is not
// touched: pc::boot powers it on afresh. A run of the demo is pc::boot, then
// main().
void reset();
}  // namespace shell
