// WAVE: the sine-wave ripple of a screen image while its palette fades to
// black, one displayed frame per step.
#include <vgademo/wave.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <vgademo/glib.h>
#include "effects/wave_internal.h"
#include <vgademo/public.h>
#include <vgademo/palette.h>

SI _SinTable[360];

void wave_table::reset() { std::memset(_SinTable, 0, sizeof _SinTable); }

namespace {

// 100 sin(k degrees), truncated, with the period constant 3.141596 (so the
// peak is 99, not 100).
SI quarterWave(int k) {
  double angle = k * 3.141596 / 180;
  return SI(100 * std::sin(angle));
}

// A phase outside the table (a caller's px or dx out of range) is read
// modulo 360 instead of beyond the table.
SI tableAt(SI px) {
  int n = px % 360;
  return _SinTable[n < 0 ? n + 360 : n];
}

// The shift was computed on the x87 in extended precision: j / 100 first,
// then the product, then truncation toward zero. With a 64-bit significand
// this is the exact quotient entry * j / 100 except for entry +-75 at
// j = 84, where 0.84 rounds down and the shift is +-62. A shift beyond the
// 16-bit range (only for a j far above 100) is held at its end, where the
// run misses the screen anyway.
SI shiftFor(SI entry, double j) {
  long double s = static_cast<long double>(entry) * (static_cast<long double>(j) / 100.0L);
  if (!(s > -32768.0L)) return s < 0 ? SI(-32768) : SI(0);  // also NaN -> 0
  if (s > 32767.0L) return SI(32767);
  return SI(s);
}

}  // namespace

void makeSineTable() {
  for (int k = 0; k <= 90; ++k) _SinTable[k] = quarterWave(k);
  // Back down the quarter wave one place late: 90 and 91 both hold the peak.
  for (int k = 90; k >= 0; --k) _SinTable[91 + (90 - k)] = quarterWave(k);
  for (int n = 0; n < 180; ++n) _SinTable[180 + n] = SI(-_SinTable[n]);
}

void dHWave(double j, SI px, SI dx, char* buf) {
  UC* rows = reinterpret_cast<UC*>(buf);
  for (SI i = 0; i < 200; ++i) {
    _dPutImage(shiftFor(tableAt(px), j), i, 320, 1, rows + 320 * i);
    px = SI(px + dx);
    if (px > 359) px = 0;
  }
}

namespace {

// The black palette's 768 bytes from the heap, freed on every way out of
// the wave (a front end may end the program by unwinding out of any frame);
// without them it lives on the stack.
struct BlackPalette {
  UC spare[kPaletteBytes];
  UC* heap = static_cast<UC*>(std::malloc(kPaletteBytes));
  BlackPalette() = default;
  BlackPalette(const BlackPalette&) = delete;
  BlackPalette& operator=(const BlackPalette&) = delete;
  ~BlackPalette() { std::free(heap); }
  UC* get() { return heap ? heap : spare; }
};

}  // namespace

void wave(char* pcx, char* pal) {
  SI px = 0;
  BlackPalette black;
  UC* pal2 = black.get();
  _MemSet(pal2, 0, kPaletteBytes);
  makeSineTable();
  _SetPal(pal);
  for (double j = 0.0; j <= 100.0; j += 2.0) {
    dHWave(j, px, 9, pcx);
    px = SI(px + 9);
    if (px > 359) px = 0;
    SetHalfPalette(pal2, reinterpret_cast<UC*>(pal), SI(j));
  }
}
