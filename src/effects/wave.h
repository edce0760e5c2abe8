// WAVE's sine table behind the toolkit's interface (vgademo/wave.h).
#pragma once
#include <vgademo/wave.h>

// 100 sin(k degrees), as makeSineTable fills it.
extern SI _SinTable[360];
