// ROTPLAS: cycles the plasma colours 1..239 of a palette in memory.
#pragma once
#include "common/types.h"

void RotatePlasma(UC* pal);
