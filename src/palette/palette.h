// PALETTE: the DAC loads and read-back, palette mixing, fades, rotation,
// colour filters and nearest-colour remapping.
#pragma once
#include "common/types.h"

// DAC access.
void _SetPal(char* pal);
void _SetPalC(char* pal);
void _SetPalP(char* pal, SI BeginColor, SI EndColor);
void _SetPalCP(char* pal, SI BeginColor, SI EndColor);
void _GetPal(char* pal);

// Scratch palettes shared by the scenes.
extern UC _TmpPlt[kPaletteBytes];
extern UC _Palette[kPaletteBytes];

void makeHalfPalette(UC* pal1, UC* pal2, UC* pal3, SI rate);
void SetHalfPalette(UC* pal1, UC* pal2, SI rate);
void SetZeroPlt();
void Fade(char* pal1, char* pal2, SI end, SI dly);
void rotatePalette(char* palBuff, SI numColors, SI startColor, SI direc);

// Filters and nearest colours.
extern SI PAL_BMASK;
extern SI PAL_EMASK;
void maskPalette(SI bv, SI ev);
void filter(char* pal, SI opcode, SI step);
void findNearestColor(char* pal1, char* pal2, SI* carray);
void makeNearestImage(UC* buf1, UC* buf2, SI* PTable, UI size);
void makeSpecialPalette(UC* pal1, UC* pal2, SI op, SI step, SI* array);
