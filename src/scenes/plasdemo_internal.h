// PLASDEMO's data: the plasma palette (turned in place by the scene), the
// text colours and the message. For the scene, the shell's reset and the
// tests.
#pragma once
#include <vgademo/types.h>

extern UC _PlasmaPlt[kPaletteBytes];
extern const UC _NullPlt[48];
extern const char* const para[23];

namespace plasdemo {
// The plasma palette back to its ramp, as the program has it at load time.
void reset();
}  // namespace plasdemo
