// Links routines of every module of the toolkit with the system library
// alone (pkg-config vgademo): none of them may need a front end.
#include <cstdio>

#include <vgademo/drawplas.h>
#include <vgademo/flame.h>
#include <vgademo/glib.h>
#include <vgademo/hanout.h>
#include <vgademo/palette.h>
#include <vgademo/pcx.h>
#include <vgademo/public.h>
#include <vgademo/rotplas.h>
#include <vgademo/tembrel.h>
#include <vgademo/wave.h>

int main() {
  // Taking an address obliges the linker to resolve the routine, so a symbol that the toolkit and
  // its system library cannot supply stops the build here. None of the routines is called, so no
  // mode is set and nothing is drawn. The volatile elements make the compiler store and reload
  // each pointer.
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
  // Adds 1 per address that is not null: the 18 entries above print "18 routines linked".
  for (void* r : routines) linked += r != nullptr;
  std::printf("%d routines linked\n", linked);
  return 0;
}
