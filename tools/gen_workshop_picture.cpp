// gen-workshop-picture: the palette workshop example's picture, a standard
// 256-colour 320 x 200 PCX file, drawn in whole numbers so that every build
// writes the same bytes.
//
//   gen-workshop-picture FILE     (the shipped one: examples/palette/workshop.pcx)
//
// Palette: entries 0..191 a hue wheel at full saturation (red, yellow,
// green, cyan, blue, magenta, 32 steps each), 192..255 a grey ramp. The
// picture: the hue wheel as vertical bands across the top half, a grey ramp
// band below it, and a disc of rings in hues on the lower left, so that each
// filter shows on colours, on greys and on edges.
#include <cstdio>
#include <vector>

#include <vgademo/types.h>
#include "pcx_encoder.h"

namespace {

constexpr int W = kScreenW, H = kScreenH;

void makePalette(UC* pal8) {
  for (int i = 0; i < 192; ++i) {
    int sector = i / 32, t = (i % 32) * 255 / 31;  // 0..255 within the sector
    int r = 0, g = 0, b = 0;
    switch (sector) {
      case 0: r = 255, g = t; break;
      case 1: r = 255 - t, g = 255; break;
      case 2: g = 255, b = t; break;
      case 3: g = 255 - t, b = 255; break;
      case 4: b = 255, r = t; break;
      default: b = 255 - t, r = 255; break;
    }
    pal8[3 * i] = UC(r), pal8[3 * i + 1] = UC(g), pal8[3 * i + 2] = UC(b);
  }
  for (int i = 192; i < 256; ++i) {
    UC v = UC((i - 192) * 255 / 63);
    pal8[3 * i] = pal8[3 * i + 1] = pal8[3 * i + 2] = v;
  }
}

void drawPicture(UC* img) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      UC c;
      if (y < 100) c = UC(x * 192 / W);                // hue bands
      else if (y < 130) c = UC(192 + x * 64 / W);      // grey ramp
      else c = UC(192 + (W - 1 - x) * 64 / W / 2);     // darker ramp behind the disc
      int dx = x - 80, dy = y - 150, d2 = dx * dx + dy * dy;
      if (y >= 100 && d2 < 45 * 45) {
        int ring = 0;
        while ((ring + 1) * (ring + 1) * 25 <= d2) ++ring;  // ring = floor(sqrt(d2) / 5) < 9
        c = UC(ring * 21 % 192);
      }
      img[y * W + x] = c;
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen-workshop-picture FILE\n");
    return 2;
  }
  std::vector<UC> img(kScreenBytes);
  UC pal8[kPaletteBytes];
  makePalette(pal8);
  drawPicture(img.data());
  pcx_encoder::Bytes out = pcx_encoder::file(img.data(), pal8);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "gen-workshop-picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
