// DRAWPLAS: the recursive midpoint-displacement plasma.
//
// A pixel of 0 is "not set yet"; every value the generator writes is at least
// 1, so the recursion can tell computed points from empty ones by reading the
// image itself, and needs no memory of its own. The generator is reseeded on
// every call: the same arguments on the same image give the same picture.
#include <vgademo/drawplas.h>

namespace {

UI PlasmaSeed;
UC* plasmaTarget;

UC& pixel(SI x, SI y) { return plasmaTarget[long(x) + 320L * y]; }

// A 16-bit linear congruential generator: multiplier 8405h, increment 1.
UI PlasmaRandom() {
  PlasmaSeed = UI(PlasmaSeed * 0x8405u + 1u);
  return PlasmaSeed;
}

// Sets the point halfway along the edge A..B unless it is set already. The
// displacement is the high word of the signed product r * 4d (a multiply
// into DX:AX), so it spans -2d..2d-1. The total is halved as an unsigned
// word: a total below zero becomes a large value and ends at `limit`.
SI PlasmaMidpoint(SI xa, SI ya, SI xm, SI ym, SI xb, SI yb, SI limit) {
  UC& m = pixel(xm, ym);
  if (m != 0) return m;
  SI r = SI(PlasmaRandom());
  SI d = SI((xb - xa) + (yb - ya));
  SI disp = SI((SL(r) * SL(4 * d)) >> 16);
  UI t = UI(disp + pixel(xa, ya) + pixel(xb, yb));
  UI v = UI(t >> 1);
  if (v < 1) v = 1;
  if (v > UI(limit)) v = UI(limit);
  m = UC(v);
  return SI(v);
}

// Fills a rectangle whose four corners are set: the edge midpoints, the
// centre as their rounded mean, then the quarters. Quarters share their
// borders; points set there already cost nothing.
void PlasmaSubdivide(SI x1, SI y1, SI x2, SI y2, SI limit) {
  if (x2 - x1 < 2 && y2 - y1 < 2) return;
  SI xm = SI((x1 + x2) / 2), ym = SI((y1 + y2) / 2);
  SI s = 0;
  s = SI(s + PlasmaMidpoint(x1, y1, xm, y1, x2, y1, limit));
  s = SI(s + PlasmaMidpoint(x2, y1, x2, ym, x2, y2, limit));
  s = SI(s + PlasmaMidpoint(x1, y2, xm, y2, x2, y2, limit));
  s = SI(s + PlasmaMidpoint(x1, y1, x1, ym, x1, y2, limit));
  UC& c = pixel(xm, ym);
  if (c == 0) c = UC((s + 2) / 4);
  PlasmaSubdivide(x1, y1, xm, ym, limit);
  PlasmaSubdivide(xm, y1, x2, ym, limit);
  PlasmaSubdivide(xm, ym, x2, y2, limit);
  PlasmaSubdivide(x1, ym, xm, y2, limit);
}

}  // namespace

// The program always passes an ordered window inside the screen and a limit
// of 239. Other arguments get a defined result: a window that is reversed or
// reaches outside the 320 x 200 image (or a null target) draws nothing, and
// maxColor is clamped to 1..255 so that no computed pixel can be 0 or wrap
// round in its byte.
void DrawPlasma(SI x1, SI y1, SI x2, SI y2, SI maxColor, UC* target) {
  if (!target || x1 < 0 || x1 > x2 || x2 >= kScreenW || y1 < 0 || y1 > y2 || y2 >= kScreenH)
    return;
  SI limit = maxColor < 1 ? SI(1) : maxColor > 255 ? SI(255) : maxColor;
  plasmaTarget = target;
  PlasmaSeed = 0x1234;
  pixel(x1, y1) = UC(PlasmaRandom() | 1);
  pixel(x2, y1) = UC(PlasmaRandom() | 1);
  pixel(x1, y2) = UC(PlasmaRandom() | 1);
  pixel(x2, y2) = UC(PlasmaRandom() | 1);
  PlasmaSubdivide(x1, y1, x2, y2, limit);
}
