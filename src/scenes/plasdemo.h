// PLASDEMO: the plasma scene with its scrolling message.
#pragma once
#include <vgademo/types.h>

void openPlasma(SI x, SI y, SI xs, SI ys);
void closePlasma();
void plasmaDemo();
