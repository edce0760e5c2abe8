// FLAMDEMO's data: the hero picture (hero_image.cpp) and the two fire
// palettes. For the scene, the shell's reset and the tests.
#pragma once
#include <vgademo/types.h>

extern const UC _HeroImg[13920];
extern UC _FlamePlt[kPaletteBytes];
extern UC _FlamePlt2[kPaletteBytes];

namespace flamdemo {
// The fire palettes back to their ramps, as the program has them at start.
void reset();
}  // namespace flamdemo
