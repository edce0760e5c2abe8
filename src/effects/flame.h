// FLAME: the flame field, a rectangle of heat values that burns upward.
#pragma once
#include "common/types.h"

extern UC* _FlameBuff;
extern SI dt[2];
extern SI delta;

void openFlame(UI size);
void closeFlame();
void makeFlame(SI xs, SI ys);
