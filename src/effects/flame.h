// FLAME: the flame field, a rectangle of heat values that burns upward.
#pragma once
#include "common/types.h"

void openFlame(UI size);
void closeFlame();
void makeFlame(SI xs, SI ys);
