// WAVE: the sine-wave ripple of a screen image: each row shifted sideways by
// a sine of its own phase, redrawn once per frame with a growing amplitude
// while the palette fades to black.
//
//   _dGetImage(0, 0, 320, 200, shot);                  // what the screen shows
//   _GetPal(reinterpret_cast<char*>(pal));
//   wave(reinterpret_cast<char*>(shot), reinterpret_cast<char*>(pal));
//   // 51 frames later: the DAC black, the screen rippled
#pragma once
#include <vgademo/types.h>

// Fills the ripple's table of 100 sin(k degrees), k = 0..359; dHWave reads it.
void makeSineTable();
// Redraws the 64000-byte image buf onto the screen, each row shifted by
// table[phase] * j / 100 pixels, the phase px stepping by dx a row (back to
// 0 past 359). Needs makeSineTable first.
void dHWave(double j, SI px, SI dx, char* buf);
// Loads pal, then 51 frames of the ripple of the 64000-byte image pcx with
// amplitude 0, 2, .. 100 while the DAC fades from pal to black (SetHalfPalette).
void wave(char* pcx, char* pal);
