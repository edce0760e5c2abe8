// DRAWPLAS: the recursive midpoint-displacement plasma.
#pragma once
#include "common/types.h"

void DrawPlasma(SI x1, SI y1, SI x2, SI y2, SI maxColor, UC* target);
