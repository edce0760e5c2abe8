// FLAMDEMO: the flame scene. A fire burns inside the hero picture at
// columns 70..243, rows 40..119; the palette fades in, the fire burns until
// a key, the palette fades out. The picture itself is in hero_image.cpp.
#include "scenes/flamdemo.h"

#include <vgademo/flame.h>
#include "effects/flame_internal.h"
#include <vgademo/glib.h>
#include <vgademo/public.h>
#include <vgademo/palette.h>
#include <vgademo/pc.h>
#include "scenes/flamdemo_internal.h"

UC _FlamePlt[kPaletteBytes];
UC _FlamePlt2[kPaletteBytes];

namespace {

struct Rgb {
  int r, g, b;
};

// The fire palette: black, dark blue, dark red brightening to full red,
// then through yellow to white from entry 80 on.
constexpr Rgb flameEntry(int e) {
  if (e <= 8) return {0, 0, 2 * e};
  if (e <= 16) return {2 * (e - 8), 0, 16 - 2 * (e - 8)};
  if (e <= 32) return {3 * e - 33, 0, 0};
  if (e <= 56) return {63, 63 * (e - 32) / 24, 0};
  if (e <= 80) return {63, 63, 63 * (e - 56) / 24};
  return {63, 63, 63};
}

// A longer ramp of the same colours, with brightness (r + g + b) that never
// falls: dark blue, blue handing over to red, red to full at 56 with a
// trace of green from 40, orange to yellow at 187, white only at 255.
constexpr Rgb flameEntry2(int e) {
  if (e == 0) return {0, 0, 0};
  if (e <= 7) return {0, 0, 2 * e};
  if (e <= 23) return {2 * (e - 7), 0, 14 - 14 * (e - 7) / 16};
  if (e <= 56) return {32 + 31 * (e - 23) / 33, e < 40 ? 0 : (e - 40) / 4, 0};
  if (e <= 187) return {63, 4 + 59 * (e - 56) / 131, 0};
  return {63, 63, 63 * (e - 187) / 68};
}

static_assert(flameEntry(25).r == 42 && flameEntry(25).g == 0, "outline colour of the picture");
static_assert(flameEntry2(254).b == 62 && flameEntry2(255).b == 63, "white only at 255");

void fill(UC* pal, Rgb (*entry)(int)) {
  for (int e = 0; e < 256; ++e) {
    const Rgb c = entry(e);
    pal[3 * e] = UC(c.r);
    pal[3 * e + 1] = UC(c.g);
    pal[3 * e + 2] = UC(c.b);
  }
}

}  // namespace

void flamdemo::reset() {
  fill(_FlamePlt, flameEntry);
  fill(_FlamePlt2, flameEntry2);
}

namespace {

// The palettes are data of the program: they hold their values from the
// start, before main.
[[maybe_unused]] const bool palettesBuilt = (flamdemo::reset(), true);

void drainKeys() {
  while (pc::kbhit()) pc::getch();
}

// The picture over the field's top rows: 255 shows the field's cell at the
// same offset, 0 leaves the screen alone, anything else is drawn as is.
void composite(SI x, SI y, SI xs, SI rows) {
  const UC* field = _FlameBuff;  // null only when no block could be had
  for (SI i = 0; i < rows; ++i)
    for (SI j = 0; j < xs; ++j) {
      const int k = i * xs + j;
      const UC h = _HeroImg[k];
      if (h == 255)
        _dPutPixel(SI(x + j), SI(y + i), field ? field[k] : UC(0));
      else if (h != 0)
        _dPutPixel(SI(x + j), SI(y + i), h);
    }
}

}  // namespace

void flameDemo() {
  BOOL quit = False, Pls = False;
  SI c = 0;
  const SI x = 70, y = 40, xs = 174, ys = 88;

  // Entry 0 is black and the screen all colour 0: nothing shows yet.
  _SetPal(reinterpret_cast<char*>(_FlamePlt2));
  openFlame(UI(xs * ys));
  // The key that ended the previous scene must not end this one.
  drainKeys();
  _MemSet(_TmpPlt, 0, kPaletteBytes);

  while (!quit) {
    if (pc::kbhit()) {
      drainKeys();
      Pls = True;
      c = 0;
    }
    if (Pls) {
      makeHalfPalette(_TmpPlt, _FlamePlt, _Palette, c);
      _SetPalC(reinterpret_cast<char*>(_Palette));
      c = SI(c + 3);
      if (c > 100) quit = True;
    } else if (c < 100) {
      makeHalfPalette(_FlamePlt, _TmpPlt, _Palette, c);
      _SetPalC(reinterpret_cast<char*>(_Palette));
      c = SI(c + 3);
    }
    makeFlame(xs, ys);
    composite(x, y, xs, SI(ys - 8));
  }
  closeFlame();
}
