// NULL: the program shell. Start-up, the three scenes in their fixed order,
// shutdown.
#pragma once

void _Initialize();
void demo();
void _CloseAll();

namespace shell {
// The period program's main: _Initialize, demo, _CloseAll.
void main();
}  // namespace shell
