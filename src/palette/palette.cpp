// PALETTE: everything that touches the DAC, and the palette arithmetic the
// scenes build their fades from.
#include <vgademo/palette.h>

#include <cstring>

#include "palette/palette_internal.h"
#include <vgademo/pc.h>

UC _TmpPlt[kPaletteBytes];
UC _Palette[kPaletteBytes];
SI PAL_BMASK = 0;
SI PAL_EMASK = 255;

void palette::reset() {
  std::memset(_TmpPlt, 0, sizeof _TmpPlt);
  std::memset(_Palette, 0, sizeof _Palette);
  PAL_BMASK = 0;
  PAL_EMASK = 255;
}

namespace {

// The DAC takes its data back to back, one port write per component.
void sendBytes(const char* pal, int from, int count) {
  for (int i = 0; i < count; ++i) pc::outp(0x3C9, UC(pal[from + i]));
}

// The run BeginColor..EndColor cut to the entries 0..255 that exist: nothing
// beyond the palette is read, and since the write index is the first entry
// actually sent, every entry lands in its own DAC register.
struct Run {
  int first, count;
};
Run runOf(SI BeginColor, SI EndColor) {
  int b = BeginColor < 0 ? 0 : BeginColor;
  int e = EndColor > 255 ? 255 : EndColor;
  return {b, e >= b ? e - b + 1 : 0};
}

// Input status register 1, bit 3: a vertical retrace is in progress.
void waitRetraceIs(bool on) { pc::waitPort(0x3DA, 0x08, on ? 0x08 : 0x00); }

}  // namespace

void _SetPal(char* pal) {
  pc::outp(0x3C8, 0);
  sendBytes(pal, 0, kPaletteBytes);
}

// Loads at the top of the frame: the index is set first, then the transfer
// waits for a retrace to begin and end. Called during a retrace, it sends as
// soon as that one is over.
void _SetPalC(char* pal) {
  pc::outp(0x3C8, 0);
  waitRetraceIs(true);
  waitRetraceIs(false);
  sendBytes(pal, 0, kPaletteBytes);
}

void _SetPalP(char* pal, SI BeginColor, SI EndColor) {
  Run run = runOf(BeginColor, EndColor);
  pc::outp(0x3C8, UC(run.first));
  sendBytes(pal, 3 * run.first, 3 * run.count);
}

// Loads at the start of a retrace: a call made during one lets it pass and
// waits for the next.
void _SetPalCP(char* pal, SI BeginColor, SI EndColor) {
  Run run = runOf(BeginColor, EndColor);
  pc::outp(0x3C8, UC(run.first));
  waitRetraceIs(false);
  waitRetraceIs(true);
  sendBytes(pal, 3 * run.first, 3 * run.count);
}

void _GetPal(char* pal) {
  pc::outp(0x3C7, 0);
  for (int i = 0; i < kPaletteBytes; ++i) pal[i] = char(pc::inp(0x3C9));
}

// The mix in the 16-bit signed arithmetic of the period code: the sum wraps,
// the division truncates toward zero and the low byte is stored. Each output
// byte is written after both inputs at its position were read, so pal3 may
// be pal1 or pal2.
void makeHalfPalette(UC* pal1, UC* pal2, UC* pal3, SI rate) {
  for (int k = 0; k < kPaletteBytes; ++k) {
    int a = pal1[k], b = pal2[k];
    SI s = SI(a * rate + b * SI(100 - rate));
    pal3[k] = UC(SI(s / 100));
  }
}

void SetHalfPalette(UC* pal1, UC* pal2, SI rate) {
  UC mix[kPaletteBytes];
  makeHalfPalette(pal1, pal2, mix, rate);
  _SetPalC(reinterpret_cast<char*>(mix));
}

void SetZeroPlt() {
  char black[kPaletteBytes] = {};
  _SetPalC(black);
}

// The busy delay counts an empty loop; the counter is volatile so that the
// loop stays. The step counter is wider than 16 bits so that an `end` of
// 32767 ends instead of wrapping round for ever.
void Fade(char* pal1, char* pal2, SI end, SI dly) {
  for (int i = 0; i <= end; ++i) {
    volatile int n = 0;
    while (n < dly) n = n + 1;
    SetHalfPalette(reinterpret_cast<UC*>(pal1), reinterpret_cast<UC*>(pal2), SI(i));
  }
}

// A run outside the palette (numColors < 1, startColor < 0, or the run
// passing entry 255) is left alone.
void rotatePalette(char* palBuff, SI numColors, SI startColor, SI direc) {
  if (numColors < 1 || startColor < 0 || startColor + numColors > 256) return;
  char* run = palBuff + 3 * startColor;
  int moved = 3 * (numColors - 1);
  char saved[3];
  if (direc == 0) {
    for (int c = 0; c < 3; ++c) saved[c] = run[c];
    for (int i = 0; i < moved; ++i) run[i] = run[i + 3];
    for (int c = 0; c < 3; ++c) run[moved + c] = saved[c];
  } else {
    for (int c = 0; c < 3; ++c) saved[c] = run[moved + c];
    for (int i = moved - 1; i >= 0; --i) run[i + 3] = run[i];
    for (int c = 0; c < 3; ++c) run[c] = saved[c];
  }
}

// --- Filters and nearest colours ---------------------------------------------

namespace {

// The entry range the filters change, clamped to the palette: a PAL_BMASK
// below 0 or a PAL_EMASK above 255 never reaches outside the 768 bytes.
bool maskRange(int& b, int& e) {
  b = PAL_BMASK < 0 ? 0 : PAL_BMASK;
  e = PAL_EMASK > 255 ? 255 : PAL_EMASK;
  return b <= e;
}

// Luminance with the broadcast weights 30/59/11, on signed components; the
// sum stays within 16 bits and its low byte is stored.
void mpgray(char* pal) {
  int b, e;
  if (!maskRange(b, e)) return;
  for (int n = b; n <= e; ++n) {
    char* c = pal + 3 * n;
    SI gray = SI((30 * SC(c[0]) + 59 * SC(c[1]) + 11 * SC(c[2])) / 100);
    c[0] = c[1] = c[2] = char(gray);
  }
}

void mpnega(char* pal) {
  int b, e;
  if (!maskRange(b, e)) return;
  for (int k = 3 * b; k <= 3 * e + 2; ++k) pal[k] = char(UC(63 - UC(pal[k])));
}

// Within -64..64 the step is added to the component as a byte, as the period
// code added them: a component above 63 (outside the Palette type) may wrap
// before the clamp (100 + 50 is -106 as a signed byte, stored as 0). Steps
// beyond -64..64 are added at full width and saturate, so that they cannot
// wrap round (a step of 100 on 63 stays 63).
void mpimpact(char* pal, SI step, SI off) {
  int b, e;
  if (!maskRange(b, e)) return;
  const bool byteStep = step >= -64 && step <= 64;
  for (int n = b; n <= e; ++n) {
    char& c = pal[3 * n + off];
    int v = byteStep ? SC(SC(c) + step) : SC(c) + step;
    c = char(v < 0 ? 0 : v > 63 ? 63 : v);
  }
}

}  // namespace

void maskPalette(SI bv, SI ev) {
  PAL_BMASK = bv;
  PAL_EMASK = ev;
}

void filter(char* pal, SI opcode, SI step) {
  if (opcode & 0x01) mpgray(pal);
  if (opcode & 0x02) mpnega(pal);
  if (opcode & 0x04) mpimpact(pal, step, 0);
  if (opcode & 0x08) mpimpact(pal, step, 1);
  if (opcode & 0x10) mpimpact(pal, step, 2);
}

// City-block distance over the unsigned components; the lowest index wins a
// tie, so an exact match is the first entry at distance 0. Choosing the first
// entry at the smallest distance also covers a source colour that is 255 or
// more away from every candidate (only possible with components above 63):
// it still gets its nearest candidate. The 256 distances of one source colour
// and their minimum come from one straight loop over the candidates'
// components laid out side by side in 16 bits, which the compiler turns into
// vector code; that is faster than stopping at the first exact match.
void findNearestColor(char* pal1, char* pal2, SI* carray) {
  const UC* src = reinterpret_cast<const UC*>(pal1);
  const UC* dst = reinterpret_cast<const UC*>(pal2);
  SI red[256], green[256], blue[256];
  for (int j = 0; j < 256; ++j) {
    red[j] = dst[3 * j];
    green[j] = dst[3 * j + 1];
    blue[j] = dst[3 * j + 2];
  }
  auto absDiff = [](SI a, SI b) {
    SI d = SI(a - b);
    return d < 0 ? SI(-d) : d;
  };
  for (int i = 0; i < 256; ++i) {
    SI r = src[3 * i], g = src[3 * i + 1], b = src[3 * i + 2];
    SI d[256];
    SI best = 3 * 255;
    for (int j = 0; j < 256; ++j) {
      d[j] = SI(absDiff(r, red[j]) + absDiff(g, green[j]) + absDiff(b, blue[j]));
      best = d[j] < best ? d[j] : best;
    }
    int chosen = 0;
    while (d[chosen] != best) ++chosen;
    carray[i] = SI(chosen);
  }
}

// Each pixel is read before it is written, so buf1 may be buf2. A table
// element outside 0..255 is stored by its low 8 bits.
void makeNearestImage(UC* buf1, UC* buf2, SI* PTable, UI size) {
  for (UI i = 0; i < size; ++i) buf1[i] = UC(PTable[buf2[i]]);
}

void makeSpecialPalette(UC* pal1, UC* pal2, SI op, SI step, SI* array) {
  filter(reinterpret_cast<char*>(pal1), op, step);
  findNearestColor(reinterpret_cast<char*>(pal1), reinterpret_cast<char*>(pal2), array);
}
