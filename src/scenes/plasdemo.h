// PLASDEMO: the plasma scene with its scrolling message.
#pragma once
#include <vgademo/types.h>

extern UC _PlasmaPlt[kPaletteBytes];
extern const UC _NullPlt[48];
extern const char* const para[23];

void openPlasma(SI x, SI y, SI xs, SI ys);
void closePlasma();
void plasmaDemo();
