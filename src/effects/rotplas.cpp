// ROTPLAS: cycles the plasma colours 1..239 of a palette in memory.
#include <vgademo/rotplas.h>

// The colour of value v+1 moves to v and that of 1 wraps to 239, so the
// picture seems to flow while no colour is lost. Entry 0, the background,
// is forced to black; the text colours 240..255 are left alone.
void RotatePlasma(UC* pal) {
  UC first[3] = {pal[3], pal[4], pal[5]};
  for (int k = 3; k < 717; ++k) pal[k] = pal[k + 3];
  for (int c = 0; c < 3; ++c) pal[717 + c] = first[c];
  pal[0] = pal[1] = pal[2] = 0;
}
