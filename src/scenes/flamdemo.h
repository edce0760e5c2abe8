// FLAMDEMO: the flame scene with its hero picture.
#pragma once
#include "common/types.h"

extern const UC _HeroImg[13920];
extern UC _FlamePlt[768];
extern UC _FlamePlt2[768];

void flameDemo();
