// gen-message-sheet PATH [STRIPDIR]: the plasma scene's message lines as the
// scene draws them (gprintf at column 30, white with the grey shadow, on
// black), one numbered entry per line: the line at its own size and four
// times enlarged. Written as one PNG for reading the message over.
//
// With STRIPDIR, each line is also written alone at its own size, without
// the number, as STRIPDIR/lineNN.png (NN = 01..23), for putting it beside
// other renderings.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/capture/png_writer.h"
#include "pc/front_end.h"
#include "scenes/plasdemo_internal.h"
#include <vgademo/hanout.h>

namespace {

constexpr int kLines = 23;
// The scene's text colours (entries 240..255 come from _NullPlt).
constexpr SC kInk = SC(-10);  // 246, white
constexpr SC kShadow = SC(253);
constexpr UC kLabel = 250;    // a mid grey for the line numbers
constexpr UC kRule = 241;     // dark blue between entries
// The part of the screen a line covers: from column 30, at most 195 pixels
// wide, plus the shadow; one row of margin around the 10 rows (and shadow).
constexpr int kTextX = 30, kStripX0 = 28, kStripW = 200, kStripH = 13;
constexpr int kLabelW = 18, kBig = 4, kLabelScale = 2;
constexpr int kLeft = kLabelW * kLabelScale + 8;
constexpr int kSheetW = kLeft + kStripW * kBig + 4;
constexpr int kEntryH = kStripH * kLabelScale + 2 + kStripH * kBig + 6;

struct Image {
  int w, h;
  std::vector<UC> px;
  Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), UC(0)) {}
  // Copies the screen box (sx, sy, sw, sh) enlarged `scale` times to (x, y).
  void blit(const UC* screen, int sx, int sy, int sw, int sh, int x, int y, int scale) {
    for (int r = 0; r < sh * scale; ++r)
      for (int c = 0; c < sw * scale; ++c)
        px[size_t(y + r) * size_t(w) + size_t(x + c)] = screen[(sy + r / scale) * 320 + sx + c / scale];
  }
  void rule(int y, UC c) { std::memset(&px[size_t(y) * size_t(w)], c, size_t(w)); }
};

// Draws line `i` and its number on a cleared screen, as the scene does.
void drawLine(int i, bool withNumber) {
  std::memset(pc::video(), 0, kScreenBytes);
  _MCFlag = 0;
  _BkColor = kShadow;
  if (withNumber) gprintf(1, 2, SC(kLabel), "%d", i + 1);
  gprintf(kTextX, 2, kInk, para[i]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: gen-message-sheet OUT.png [STRIPDIR]\n");
    return 2;
  }
  pc::boot(pc::Clock::Virtual);
  pc::int10(0x13);
  // The default VGA colours with the scene's text colours on top.
  UC dac[kPaletteBytes];
  std::memcpy(dac, pc::dac(), kPaletteBytes);
  std::memcpy(dac + 720, _NullPlt, 48);
  dac[0] = dac[1] = dac[2] = 0;

  Image sheet(kSheetW, kEntryH * kLines);
  for (int i = 0; i < kLines; ++i) {
    const int y = i * kEntryH;
    drawLine(i, true);
    const UC* v = pc::video();
    sheet.blit(v, 0, 1, kLabelW, kStripH, 0, y, kLabelScale);
    sheet.blit(v, kStripX0, 1, kStripW, kStripH, kLeft, y, 1);
    sheet.blit(v, kStripX0, 1, kStripW, kStripH, kLeft, y + kStripH * kLabelScale + 2, kBig);
    sheet.rule(y + kEntryH - 3, kRule);
  }
  std::string err = host::writeIndexedPng(argv[1], sheet.px.data(), sheet.w, sheet.h, dac);
  for (int i = 0; err.empty() && argc == 3 && i < kLines; ++i) {
    drawLine(i, false);
    Image strip(kStripW, kStripH);
    strip.blit(pc::video(), kStripX0, 1, kStripW, kStripH, 0, 0, 1);
    char name[16];
    std::snprintf(name, sizeof name, "/line%02d.png", i + 1);
    err = host::writeIndexedPng(std::string(argv[2]) + name, strip.px.data(), strip.w, strip.h, dac);
  }
  if (!err.empty()) {
    std::fprintf(stderr, "gen-message-sheet: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
