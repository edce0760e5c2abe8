// ROTPLAS: the plasma's colour cycling, on a palette in memory. The colour
// of value v + 1 moves to v and that of 1 wraps to 239, so a plasma drawn
// in 1..239 seems to flow; entry 0 is set black, 240..255 are left alone.
//
//   UC pal[kPaletteBytes];                  // the plasma's colours
//   for (int f = 0; f < 700 && !pc::kbhit(); ++f) {
//     RotatePlasma(pal);                    // one step in memory...
//     _SetPalC(reinterpret_cast<char*>(pal));  // ...shown at the retrace
//   }
#pragma once
#include <vgademo/types.h>

// Entries 1..238 of the 768-byte pal take the next entry's colour, 239 takes
// 1's, and entry 0 becomes black. Touches no DAC.
void RotatePlasma(UC* pal);
