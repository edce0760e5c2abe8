// FLAMDEMO: the flame scene with its hero picture.
#pragma once
#include <vgademo/types.h>

extern const UC _HeroImg[13920];
extern UC _FlamePlt[kPaletteBytes];
extern UC _FlamePlt2[kPaletteBytes];

void flameDemo();
