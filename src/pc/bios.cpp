// The video BIOS: the set-mode service of int 10h and the default
// 256-colour palette it loads for mode 13h.
//
// The default palette: entries 0..15 are the 16 text
// colours, 16..31 a grey ramp, 32..247 nine runs of 24 hues (three
// intensities, each at three saturations) walking blue, magenta, red,
// yellow, green, cyan and back; 248..255 are black.
#include <cstring>

#include "pc/bios.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr UC kText[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
constexpr UC kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
// Five component levels per run, from "off" to "full".
constexpr UC kLevels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// Hue step h (0..23) of a run as level numbers for red, green, blue: each of
// the six sixths raises or lowers one component through the five levels.
void hue(int h, int& r, int& g, int& b) {
  int s = h / 4, k = h % 4;
  switch (s) {
    case 0: r = k; g = 0; b = 4; break;      // blue -> magenta
    case 1: r = 4; g = 0; b = 4 - k; break;  // magenta -> red
    case 2: r = 4; g = k; b = 0; break;      // red -> yellow
    case 3: r = 4 - k; g = 4; b = 0; break;  // yellow -> green
    case 4: r = 0; g = 4; b = k; break;      // green -> cyan
    default: r = 0; g = 4 - k; b = 4; break; // cyan -> blue
  }
}

}  // namespace

void loadDefaultPalette(Dac& dac) {
  UC* p = dac.rgb;
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) p[3 * i + c] = kText[i][c];
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) p[3 * (16 + i) + c] = kGrey[i];
  for (int run = 0; run < 9; ++run) {
    for (int h = 0; h < 24; ++h) {
      int r, g, b;
      hue(h, r, g, b);
      UC* e = p + 3 * (32 + 24 * run + h);
      e[0] = kLevels[run][r]; e[1] = kLevels[run][g]; e[2] = kLevels[run][b];
    }
  }
  for (int i = 248; i < 256; ++i) p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = 0;
}

// AH = 0 sets mode AL; bit 7 of AL keeps video memory as it is. Mode 13h
// clears the 64000 bytes, loads the default palette and restarts the CRT at
// line 0; mode 3 returns to text.
void int10(UI ax) {
  if ((ax >> 8) != 0) return;  // only the set-mode service is modelled
  int mode = ax & 0x7F;
  bool keep = (ax & 0x80) != 0;
  if (mode == 0x13) {
    if (!keep) std::memset(videoMemory, 0, kScreenBytes);
    loadDefaultPalette(m.dac);
    m.dac.dataWrites = 0;
    m.crt.origin = m.now;
    m.nextRetrace = Crt::firstRetrace(m.now);
    m.frames = 0;
    updateNextEvent();
  }
  m.mode = mode;
  mouseModeSet();
  if (m.sink) m.sink->modeSet(mode);
}

}  // namespace pc
