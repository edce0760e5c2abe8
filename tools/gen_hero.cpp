// gen-hero: draws the flame scene's hero picture and writes it as a C++
// source file, one picture row per line, so the picture can be read there.
//
//   gen-hero OUT.cpp                    writes the picture's source file
//   gen-hero --preview OUT.png [FRAME]  plays the flame scene on the virtual
//                                       PC and writes frame FRAME (default
//                                       120) as an indexed PNG
//
// The picture is the word FIRE in bold rounded strokes over a base bar, 174 x
// 80 bytes: 255 inside the strokes (the fire shows through), a one-pixel
// outline of colour 25 around them, 0 elsewhere. The strokes keep two pixels
// from the border, so the outermost rows and columns stay 0.
//
// The output is the same on every run and build: the drawing uses only +,
// -, *, / and sqrt on doubles, which are exact IEEE operations.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vgademo/types.h>
#include "host/posix/atomic_file.h"
#include "host/capture/png_writer.h"
#include "pc/front_end.h"
#include "scenes/flamdemo.h"
#include "shell/null.h"

namespace {

constexpr int W = 174, H = 80;
constexpr double kStroke = 5.0;  // stroke radius of the letters
constexpr double kBar = 3.0;     // radius of the base bar

struct Pt {
  double x, y;
};

double dist(Pt a, Pt b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

// Distance from p to the segment a-b.
double toSegment(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return dist(p, {a.x + t * dx, a.y + t * dy});
}

// Distance from p to the right half of the circle of radius rho around c.
double toRightArc(Pt p, Pt c, double rho) {
  if (p.x >= c.x) return std::fabs(dist(p, c) - rho);
  const double top = dist(p, {c.x, c.y - rho}), bottom = dist(p, {c.x, c.y + rho});
  return top < bottom ? top : bottom;
}

// A letter as strokes in its own box: stems and bars, and for R a bowl.
struct Glyph {
  double width;
  std::vector<std::pair<Pt, Pt>> bars;
  bool bowl;
};

// Centre lines run from y = 5 to y = 51, so with the stroke radius a letter
// is 56 pixels high.
const Glyph kF{32, {{{5, 5}, {5, 51}}, {{5, 5}, {27, 5}}, {{5, 28}, {22, 28}}}, false};
const Glyph kI{22, {{{11, 5}, {11, 51}}, {{5, 5}, {17, 5}}, {{5, 51}, {17, 51}}}, false};
const Glyph kR{
    34, {{{5, 5}, {5, 51}}, {{5, 5}, {17, 5}}, {{5, 28}, {17, 28}}, {{15, 28}, {28, 51}}}, true};
const Glyph kE{
    32, {{{5, 5}, {5, 51}}, {{5, 5}, {27, 5}}, {{5, 28}, {23, 28}}, {{5, 51}, {27, 51}}}, false};

bool inGlyph(const Glyph& g, Pt p) {
  for (const auto& [a, b] : g.bars)
    if (toSegment(p, a, b) <= kStroke) return true;
  return g.bowl && toRightArc(p, {17, 16.5}, 11.5) <= kStroke;
}

// The fire windows: the letters from row 8, the bar along rows 69..75.
std::vector<bool> drawWindows() {
  const Glyph* word[] = {&kF, &kI, &kR, &kE};
  constexpr double kGap = 8, kTop = 8;
  double total = -kGap;
  for (const Glyph* g : word) total += g->width + kGap;
  const double left = (W - total) / 2;

  std::vector<bool> win(W * H, false);
  for (int i = 0; i < H; ++i)
    for (int j = 0; j < W; ++j) {
      bool in = toSegment({double(j), double(i)}, {left + 4, 72}, {left + total - 4, 72}) <= kBar;
      double gx = left;
      for (const Glyph* g : word) {
        in = in || inGlyph(*g, {j - gx, i - kTop});
        gx += g->width + kGap;
      }
      win[i * W + j] = in;
    }
  return win;
}

// 255 for a window, 25 for a pixel beside one (diagonals included), 0 else.
std::vector<UC> drawPicture() {
  const std::vector<bool> win = drawWindows();
  std::vector<UC> img(W * H, 0);
  for (int i = 0; i < H; ++i)
    for (int j = 0; j < W; ++j) {
      if (win[i * W + j]) {
        img[i * W + j] = 255;
        continue;
      }
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          const int y = i + di, x = j + dj;
          if (y >= 0 && y < H && x >= 0 && x < W && win[y * W + x]) img[i * W + j] = 25;
        }
    }
  return img;
}

bool checkPicture(const std::vector<UC>& img) {
  for (int i = 0; i < H; ++i)
    for (int j = 0; j < W; ++j) {
      const bool edge = i < 1 || j < 1 || i >= H - 1 || j >= W - 1;
      if (edge && img[i * W + j] != 0) return false;
    }
  return true;
}

int writeSource(const char* path) {
  const std::vector<UC> img = drawPicture();
  if (!checkPicture(img)) {
    std::fprintf(stderr, "gen-hero: the picture reaches its border\n");
    return 1;
  }
  std::string src =
      "// The flame scene's hero picture, 174 x 80, written by tools/gen_hero.cpp:\n"
      "// edit the generator, not this file. X = 255, a window onto the fire;\n"
      "// o = 25, the outline colour; _ = 0, transparent.\n"
      "#include \"scenes/flamdemo.h\"\n\n"
      "namespace {\n"
      "constexpr UC _ = 0, o = 25, X = 255;\n"
      "}  // namespace\n\n"
      "// clang-format off\n"
      "const UC _HeroImg[13920] = {\n";
  for (int i = 0; i < H; ++i) {
    for (int j = 0; j < W; ++j) {
      const UC v = img[i * W + j];
      src += v == 255 ? 'X' : v == 25 ? 'o' : '_';
      src += ',';
    }
    src += '\n';
  }
  src += "};\n// clang-format on\n";
  const std::string err = host::writeFileAtomically(path, src.data(), src.size());
  if (!err.empty()) {
    std::fprintf(stderr, "gen-hero: %s\n", err.c_str());
    return 1;
  }
  return 0;
}

// Keeps the frame it is asked for and ends the run there.
struct Grab : pc::Sink {
  std::uint64_t want;
  std::vector<UC> video, dac;
  struct Done {};
  explicit Grab(std::uint64_t n) : want(n) {}
  void frame(const pc::Frame& f) override {
    if (f.number < want) return;
    video.assign(f.video, f.video + kScreenBytes);
    dac.assign(f.dac, f.dac + kPaletteBytes);
    throw Done{};
  }
};

int writePreview(const char* path, std::uint64_t frame) {
  Grab grab(frame);
  pc::boot(pc::Clock::Virtual, &grab);
  try {
    _Initialize();
    flameDemo();  // burns until a key, and no key comes
  } catch (const Grab::Done&) {
  }
  const std::string err = host::writeIndexedPng(path, grab.video.data(), 320, 200, grab.dac.data());
  if (!err.empty()) {
    std::fprintf(stderr, "gen-hero: %s\n", err.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) != "--preview") return writeSource(argv[1]);
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--preview")
    return writePreview(argv[2], argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 120);
  std::fprintf(stderr, "usage: gen-hero OUT.cpp | gen-hero --preview OUT.png [FRAME]\n");
  return 2;
}
