// STUB: replaced by the flame scene.
#include "scenes/flamdemo.h"
const UC _HeroImg[13920] = {};
UC _FlamePlt[768];
UC _FlamePlt2[768];
void flameDemo() {}
