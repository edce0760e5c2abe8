// Links routines of every module of the toolkit with the system library
// alone (pkg-config vgademo): none of them may need a front end.
#include <cstdio>

#include "effects/drawplas.h"
#include "effects/flame.h"
#include "effects/rotplas.h"
#include "effects/tembrel.h"
#include "effects/wave.h"
#include "gfx/glib.h"
#include "gfx/public.h"
#include "palette/palette.h"
#include "pcx/pcx.h"
#include "text/hanout.h"

int main() {
  void* volatile routines[] = {
      reinterpret_cast<void*>(&_Init0x13),     reinterpret_cast<void*>(&_dPutPixel),
      reinterpret_cast<void*>(&_VBuffToScr),   reinterpret_cast<void*>(&_dPutImage),
      reinterpret_cast<void*>(&_dPutCharW),    reinterpret_cast<void*>(&Delay),
      reinterpret_cast<void*>(&beep),          reinterpret_cast<void*>(&_SetPalC),
      reinterpret_cast<void*>(&_GetPal),       reinterpret_cast<void*>(&SetHalfPalette),
      reinterpret_cast<void*>(&LoadPcxToBuffer), reinterpret_cast<void*>(&gputs),
      reinterpret_cast<void*>(&gprintf),       reinterpret_cast<void*>(&DrawPlasma),
      reinterpret_cast<void*>(&makeFlame),     reinterpret_cast<void*>(&RotatePlasma),
      reinterpret_cast<void*>(&tembrel2),      reinterpret_cast<void*>(&wave),
  };
  int linked = 0;
  for (void* r : routines) linked += r != nullptr;
  std::printf("%d routines linked\n", linked);
  return 0;
}
