// PALETTE: everything that touches the DAC, and the palette arithmetic the
// scenes build their fades from.
#include "palette/palette.h"

#include "pc/pc.h"

UC _TmpPlt[768];
UC _Palette[768];
SI PAL_BMASK = 0;
SI PAL_EMASK = 255;

namespace {

// The DAC takes its data back to back, one port write per component.
void sendBytes(const char* pal, int from, int count) {
  for (int i = 0; i < count; ++i) pc::outp(0x3C9, UC(pal[from + i]));
}

// The run BeginColor..EndColor as byte positions of a 768-byte palette;
// entries outside 0..255 are not sent, so nothing beyond the palette is read.
bool runBytes(SI BeginColor, SI EndColor, int& from, int& count) {
  int b = BeginColor < 0 ? 0 : BeginColor;
  int e = EndColor > 255 ? 255 : EndColor;
  from = 3 * b;
  count = 3 * (e - b + 1);
  return count > 0;
}

// Input status register 1, bit 3: a vertical retrace is in progress.
void waitRetraceIs(bool on) { pc::waitPort(0x3DA, 0x08, on ? 0x08 : 0x00); }

}  // namespace

void _SetPal(char* pal) {
  pc::outp(0x3C8, 0);
  sendBytes(pal, 0, 768);
}

// Loads at the top of the frame: the index is set first, then the transfer
// waits for a retrace to begin and end. Called during a retrace, it sends as
// soon as that one is over.
void _SetPalC(char* pal) {
  pc::outp(0x3C8, 0);
  waitRetraceIs(true);
  waitRetraceIs(false);
  sendBytes(pal, 0, 768);
}

void _SetPalP(char* pal, SI BeginColor, SI EndColor) {
  pc::outp(0x3C8, UC(BeginColor));
  int from, count;
  if (runBytes(BeginColor, EndColor, from, count)) sendBytes(pal, from, count);
}

// Loads at the start of a retrace: a call made during one lets it pass and
// waits for the next.
void _SetPalCP(char* pal, SI BeginColor, SI EndColor) {
  pc::outp(0x3C8, UC(BeginColor));
  waitRetraceIs(false);
  waitRetraceIs(true);
  int from, count;
  if (runBytes(BeginColor, EndColor, from, count)) sendBytes(pal, from, count);
}

void _GetPal(char* pal) {
  pc::outp(0x3C7, 0);
  for (int i = 0; i < 768; ++i) pal[i] = char(pc::inp(0x3C9));
}

// The mix in the 16-bit signed arithmetic of the period code: the sum wraps,
// the division truncates toward zero and the low byte is stored. Each output
// byte is written after both inputs at its position were read, so pal3 may
// be pal1 or pal2.
void makeHalfPalette(UC* pal1, UC* pal2, UC* pal3, SI rate) {
  for (int k = 0; k < 768; ++k) {
    int a = pal1[k], b = pal2[k];
    SI s = SI(a * rate + b * SI(100 - rate));
    pal3[k] = UC(SI(s / 100));
  }
}

void SetHalfPalette(UC* pal1, UC* pal2, SI rate) {
  UC mix[768];
  makeHalfPalette(pal1, pal2, mix, rate);
  _SetPalC(reinterpret_cast<char*>(mix));
}

void SetZeroPlt() {
  char black[768] = {};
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
