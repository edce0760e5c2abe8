// WAVE's sine table (100 sin of each degree, as makeSineTable fills it), for
// the shell's reset and the tests.
#pragma once
#include <vgademo/types.h>

extern SI _SinTable[360];

namespace wave_table {
// The table back to zero, as before the first makeSineTable.
void reset();
}  // namespace wave_table
