// WAVE: the sine-wave ripple of a screen image with its fade to black.
#pragma once
#include "common/types.h"

void makeSineTable();
void dHWave(double j, SI px, SI dx, char* buf);
void wave(char* pcx, char* pal);
