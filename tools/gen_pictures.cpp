// gen-pictures: draws the picture scene's two pictures and writes them as
// standard 256-colour PCX files (version 5, run-length encoded with runs that
// end within their row, one 320-byte plane per row, the 0Ch marker and a
// palette of 8-bit components).
//
//   gen-pictures OUTDIR     writes OUTDIR/dezu0.pcx and OUTDIR/free.pcx
//
// dezu0.pcx is a sunset over water, rendered in colour and reduced to palette
// entries 0..231 by a median cut; entries 232..255 are fixed colours for the
// title picture. free.pcx is the title drawn on colour 0 (transparent in the
// scene) in those entries, and carries the same palette, since the scene
// shows it through the palette of dezu0.pcx.
//
// The output must be the same bytes on every run and build: the drawing uses
// only +, -, *, /, sqrt and floor on doubles (exact IEEE operations) and its
// own sine, no library transcendental functions.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <vgademo/types.h>
#include "host/posix/atomic_file.h"
#include "pcx_encoder.h"

namespace {

constexpr int W = 320, H = 200;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb mix(Rgb a, Rgb b, double t) { return a * (1 - t) + b * t; }

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
double smooth(double e0, double e1, double v) {
  double t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Sine by reduction to [-pi/2, pi/2] and a Taylor polynomial to x^15.
double dsin(double x) {
  double r = x - std::floor(x / (2 * kPi) + 0.5) * (2 * kPi);
  if (r > kPi / 2) r = kPi - r;
  if (r < -kPi / 2) r = -kPi - r;
  double r2 = r * r;
  return r * (1 - r2 / 6 * (1 - r2 / 20 * (1 - r2 / 42 * (1 - r2 / 72 * (1 - r2 / 110 * (1 - r2 / 156 * (1 - r2 / 210)))))));
}

std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u ^ std::uint32_t(x) * 0x85EBCA77u ^ std::uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
double hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) { return (hash(x, y, seed) >> 8) / 16777216.0; }

// Smooth value noise, 0..1, and its sum over octaves.
double noise(double x, double y, std::uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  std::int32_t ix = std::int32_t(fx), iy = std::int32_t(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}
double fbm(double x, double y, std::uint32_t seed, int octaves) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise(x, y, seed + std::uint32_t(o));
    norm += amp;
    amp *= 0.5;
    x *= 2.03;
    y *= 2.03;
  }
  return sum / norm;
}

// --- The sunset ---------------------------------------------------------------

constexpr double kHorizon = 132;           // the water line
constexpr double kSunX = 160, kSunY = 101, kSunR = 25;

Rgb skyAt(double x, double y) {
  static const Rgb keys[] = {{8, 6, 38},     {40, 16, 84},   {110, 36, 120}, {200, 60, 110},
                             {245, 110, 70}, {255, 165, 70}, {255, 215, 130}};
  double t = clamp01(y / kHorizon) * 6;
  int k = std::min(int(t), 5);
  Rgb c = mix(keys[k], keys[k + 1], t - k);
  // The glow around the sun.
  double dx = x - kSunX, dy = (y - kSunY) * 1.4, d2 = dx * dx + dy * dy;
  c = c + Rgb{255, 150, 70} * (0.55 / (1 + d2 / 1600));
  // Stars in the dark top of the sky.
  double dark = clamp01(1 - y / 55);
  if (dark > 0 && hash01(std::int32_t(x), std::int32_t(y), 7) > 0.992)
    c = c + Rgb{200, 200, 255} * (dark * hash01(std::int32_t(x), std::int32_t(y), 8));
  // Long thin clouds, lit from below and brighter toward the sun.
  double band = smooth(22, 40, y) * (1 - smooth(88, 104, y));
  double dens = fbm(x / 70, y / 5.5, 21, 5);
  double cloud = band * smooth(0.52, 0.68, dens);
  if (cloud > 0) {
    double lit = clamp01(y / kHorizon) * 0.6 + 0.5 / (1 + dx * dx / 6400);
    Rgb cc = mix(Rgb{70, 30, 90}, Rgb{255, 140, 120}, clamp01(lit));
    c = mix(c, cc, cloud * 0.85);
  }
  return c;
}

// The sun, banded in its lower half in the manner of the time.
bool sunAt(double x, double y, Rgb& c) {
  double dx = x - kSunX, dy = y - kSunY, d = std::sqrt(dx * dx + dy * dy);
  if (d > kSunR) return false;
  double v = (y - kSunY) / kSunR;  // -1 top .. 1 bottom
  if (v > 0.1) {
    double stripe = (y - kSunY) - 2.5;
    double period = 6, gap = 1 + v * 3.5;
    double m = stripe - std::floor(stripe / period) * period;
    if (m < gap) return false;
  }
  c = mix(Rgb{255, 250, 215}, Rgb{255, 120, 50}, clamp01((v + 1) / 2));
  return true;
}

double farRidge(double x) { return kHorizon - 10 - 26 * fbm(x / 55, 0.5, 31, 4) - 8 * dsin(x / 41); }

double nearRidge(double x) {
  double left = 58 + 90 * smooth(0, 135, x) + 6 * fbm(x / 18, 1.5, 41, 3);
  double right = 80 + 70 * (1 - smooth(200, 320, x)) + 5 * fbm(x / 16, 2.5, 43, 3);
  return std::min(left, right);
}

// Pines on the left hill: a trunk and a narrow cone.
bool pineAt(double x, double y) {
  static const double pines[][2] = {{14, 22}, {27, 17}, {38, 24}, {52, 15}, {63, 19}, {90, 12}, {102, 9}};
  for (const auto& p : pines) {
    double base = nearRidge(p[0]) + 2, top = base - p[1];
    if (y < top || y > base) continue;
    double half = 0.5 + (y - top) * 0.23;
    if (std::abs(x - p[0]) <= half) return true;
  }
  return false;
}

// A small sailing boat on the water, right of the sun's path: a hull that
// narrows toward its keel, a mast, a mainsail and a jib.
constexpr double kDeck = 146, kKeel = 150;
bool boatAt(double x, double y) {
  if (y >= kDeck && y <= kKeel) {
    double in = (y - kDeck) * 1.2;
    if (x >= 226 + in && x <= 264 - in) return true;
  }
  if (x >= 244 && x <= 245.5 && y >= 110 && y < kDeck) return true;
  if (y >= 113 && y < kDeck - 2 && x > 245.5 && x < 246.5 + (y - 113) * 0.5) return true;
  if (y >= 120 && y < kDeck - 2 && x < 244 && x > 243 - (y - 120) * 0.5) return true;
  return false;
}

// Everything above the water line.
Rgb landAt(double x, double y) {
  Rgb c = skyAt(x, y);
  Rgb sun;
  if (sunAt(x, y, sun)) c = sun;
  double fr = farRidge(x);
  if (y >= fr) {
    double depth = clamp01((y - fr) / (kHorizon - fr + 1));
    Rgb m = mix(Rgb{96, 46, 112}, Rgb{170, 90, 120}, depth * depth);
    double rim = clamp01(1.8 - (y - fr)) * (0.25 + 0.75 / (1 + (x - kSunX) * (x - kSunX) / 2500));
    c = mix(m, Rgb{255, 170, 120}, rim * 0.8);
  }
  double nr = nearRidge(x);
  if (y >= nr) {
    double depth = clamp01((y - nr) / 50);
    Rgb m = mix(Rgb{46, 22, 56}, Rgb{22, 12, 34}, depth);
    double facing = x < kSunX ? 1 : 0.6;
    double rim = clamp01(1.6 - (y - nr)) * facing;
    c = mix(m, Rgb{230, 120, 90}, rim * 0.7);
    c = mix(c, Rgb{60, 30, 60}, 0.35 * fbm(x / 9, y / 9, 51, 3));
  }
  if (pineAt(x, y)) c = Rgb{14, 6, 20};
  return c;
}

Rgb waterAt(double x, double y) {
  double d = (y - kHorizon) / (H - kHorizon);  // 0 at the horizon, 1 at the bottom
  double wob = (0.6 + 3.5 * d) * dsin(y * 0.8 + 2.2 * dsin(x * 0.045 + y * 0.11));
  double ys = 2 * kHorizon - y - 1;
  Rgb c = landAt(x + wob, ys);
  if (boatAt(x + wob * 0.5, 2 * kKeel - y)) c = Rgb{30, 14, 36};
  double swell = 0.82 + 0.18 * dsin(y * 1.9 + 3 * dsin(x * 0.03 + y * 0.2));
  c = c * ((0.78 - 0.28 * d) * swell) + Rgb{4, 10, 34} * (0.4 + 0.6 * d);
  // Glitter on the sun's path.
  double path = std::abs(x - kSunX) / (kSunR * 0.8 + 45 * d);
  if (path < 1 && hash01(std::int32_t(x / 3), std::int32_t(y), 61) > 0.55 + 0.4 * path)
    c = mix(c, Rgb{255, 215, 150}, 0.7 * (1 - path));
  return c;
}

Rgb dezuAt(int x, int y) {
  double fx = x + 0.5, fy = y + 0.5;
  if (boatAt(fx, fy)) return Rgb{20, 8, 26};
  return fy < kHorizon ? landAt(fx, fy) : waterAt(fx, fy);
}

// --- Colour reduction -----------------------------------------------------------

struct C8 {
  int c[3];
};

// Median cut: split the box with the largest squared error along its widest
// channel at the median, until there are `count` boxes; each gives its mean.
std::vector<C8> medianCut(std::vector<C8> px, int count) {
  struct Box {
    std::size_t b, e;
  };
  auto sse = [&](const Box& bx) {
    double sum[3] = {}, sq[3] = {};
    for (std::size_t i = bx.b; i < bx.e; ++i)
      for (int k = 0; k < 3; ++k) sum[k] += px[i].c[k], sq[k] += double(px[i].c[k]) * px[i].c[k];
    double n = double(bx.e - bx.b), err = 0;
    for (int k = 0; k < 3; ++k) err += sq[k] - sum[k] * sum[k] / n;
    return err;
  };
  std::vector<Box> boxes{{0, px.size()}};
  while (int(boxes.size()) < count) {
    std::size_t pick = 0;
    double best = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      double e = boxes[i].e - boxes[i].b > 1 ? sse(boxes[i]) : -1;
      if (e > best) best = e, pick = i;
    }
    if (best <= 0) break;
    Box bx = boxes[pick];
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (std::size_t i = bx.b; i < bx.e; ++i)
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], px[i].c[k]), hi[k] = std::max(hi[k], px[i].c[k]);
    int ch = 0;
    for (int k = 1; k < 3; ++k)
      if (hi[k] - lo[k] > hi[ch] - lo[ch]) ch = k;
    std::stable_sort(px.begin() + long(bx.b), px.begin() + long(bx.e), [&](const C8& a, const C8& b) {
      if (a.c[ch] != b.c[ch]) return a.c[ch] < b.c[ch];
      return (a.c[0] << 16 | a.c[1] << 8 | a.c[2]) < (b.c[0] << 16 | b.c[1] << 8 | b.c[2]);
    });
    std::size_t mid = bx.b + (bx.e - bx.b) / 2;
    boxes[pick] = {bx.b, mid};
    boxes.push_back({mid, bx.e});
  }
  std::vector<C8> out;
  for (const Box& bx : boxes) {
    long sum[3] = {};
    for (std::size_t i = bx.b; i < bx.e; ++i)
      for (int k = 0; k < 3; ++k) sum[k] += px[i].c[k];
    long n = long(bx.e - bx.b);
    out.push_back({{int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n)}});
  }
  return out;
}

using Palette6 = std::array<std::array<int, 3>, 256>;

int to6(int v8) { return (v8 * 63 + 127) / 255; }
int to8(int v6) { return (v6 * 255 + 31) / 63; }

// The title's colours: a gold ramp from top to bottom with a bright band,
// its edges, outline and shadow, and the frame's cyan.
void titleColours(Palette6& pal) {
  static const int fixed[24][3] = {
      {63, 63, 52}, {63, 60, 40}, {63, 56, 28}, {63, 51, 16}, {61, 46, 9},  {58, 40, 5},
      {54, 34, 3},  {50, 29, 2},  {47, 25, 3},  {52, 32, 8},  {58, 42, 16}, {62, 52, 28},
      {63, 63, 63}, {63, 62, 50}, {30, 14, 2},  {5, 2, 9},    {18, 6, 26},  {14, 44, 58},
      {36, 60, 63}, {6, 22, 40},  {3, 8, 24},   {60, 60, 63}, {42, 54, 63}, {10, 10, 30}};
  for (int i = 0; i < 24; ++i)
    for (int k = 0; k < 3; ++k) pal[232 + i][k] = fixed[i][k];
}

enum : UC {
  kGold0 = 232, kGoldN = 12, kHighlight = 244, kLightEdge = 245, kDarkEdge = 246, kOutline = 247,
  kShadow = 248, kFrame = 249, kFrameLight = 250, kFrameDark = 251, kFrameDeep = 252,
  kSubText = 253, kSubLight = 254, kSubShadow = 255
};

// 8 x 8 ordered dither.
int bayer(int x, int y) {
  static const int m[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                              {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                              {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                              {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  return m[y & 7][x & 7];
}

void makeDezu(std::vector<UC>& img, Palette6& pal) {
  std::vector<Rgb> rgb(W * H);
  std::vector<C8> px(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Rgb c = dezuAt(x, y);
      rgb[y * W + x] = c;
      auto q = [](double v) { return int(std::floor(std::min(255.0, std::max(0.0, v)) + 0.5)); };
      px[y * W + x] = {{q(c.r), q(c.g), q(c.b)}};
    }
  std::vector<C8> cut = medianCut(px, 231);
  pal = {};
  for (std::size_t i = 0; i < cut.size(); ++i)
    for (int k = 0; k < 3; ++k) pal[1 + i][k] = to6(cut[i].c[k]);
  titleColours(pal);
  const int used = 1 + int(cut.size());
  img.assign(W * H, 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double d = (bayer(x, y) - 31.5) / 64 * 9;
      Rgb c = rgb[y * W + x] + Rgb{d, d, d};
      long best = -1;
      int pick = 0;
      for (int i = 0; i < used; ++i) {
        double dr = c.r - to8(pal[i][0]), dg = c.g - to8(pal[i][1]), db = c.b - to8(pal[i][2]);
        long e = long(2 * dr * dr + 4 * dg * dg + 3 * db * db);
        if (best < 0 || e < best) best = e, pick = i;
      }
      img[y * W + x] = UC(pick);
    }
}

// --- The title picture ----------------------------------------------------------

// Letters as strokes: polylines in a box 4 units wide and 6 high, drawn
// with a round pen. Only the characters the pictures need.
struct P {
  double x, y;
};
struct Glyph {
  char ch;
  std::vector<std::vector<P>> lines;
};
const std::vector<Glyph>& font() {
  static const std::vector<Glyph> f = {
      {'V', {{{0, 0}, {2, 6}, {4, 0}}}},
      {'G', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.2}, {2.2, 3.2}}}},
      {'A', {{{0, 6}, {0, 2}, {2, 0}, {4, 2}, {4, 6}}, {{0, 3.6}, {4, 3.6}}}},
      {'D', {{{0, 0}, {0, 6}, {2.6, 6}, {4, 4.6}, {4, 1.4}, {2.6, 0}, {0, 0}}}},
      {'E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
      {'M', {{{0, 6}, {0, 0}, {2, 3}, {4, 0}, {4, 6}}}},
      {'O', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
      {'X', {{{0, 0}, {4, 6}}, {{4, 0}, {0, 6}}}},
      {'0', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}, {{3.4, 1.2}, {0.6, 4.8}}}},
      {'2', {{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2.2}, {0, 6}, {4, 6}}}},
      {'3', {{{0, 0}, {4, 0}, {2, 2.6}, {3, 2.6}, {4, 3.6}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}},
      {'5', {{{4, 0}, {0, 0}, {0, 2.6}, {3, 2.6}, {4, 3.6}, {4, 5}, {3, 6}, {0, 6}}}},
      {'6', {{{3.6, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.6}, {3, 2.6}, {0, 2.6}}}},
  };
  return f;
}

const Glyph* glyphFor(char ch) {
  for (const Glyph& g : font())
    if (g.ch == ch) return &g;
  return nullptr;  // a space
}

double segmentDistance(P p, P a, P b) {
  double vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
  double t = clamp01((wx * vx + wy * vy) / (vx * vx + vy * vy));
  double dx = wx - t * vx, dy = wy - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

// Marks the pixels within `pen` of a letter's strokes; `unit` pixels per
// font unit. The text starts with its strokes' outer edge at (x0, y0).
struct TextStyle {
  double unit, pen, gap;
  double advance() const { return 4 * unit + 2 * pen + gap; }
};

void stamp(std::vector<UC>& mask, const std::string& text, double x0, double y0, const TextStyle& st) {
  double left = x0;
  for (char ch : text) {
    const Glyph* g = glyphFor(ch);
    if (!g) {
      left += st.advance() / 2;
      continue;
    }
    double ox = left + st.pen, oy = y0 + st.pen;
    for (int y = int(y0) - 1; y <= int(y0 + 6 * st.unit + 2 * st.pen) + 1; ++y)
      for (int x = int(left) - 1; x <= int(left + 4 * st.unit + 2 * st.pen) + 1; ++x) {
        if (x < 0 || x >= W || y < 0 || y >= H) continue;
        P p{(x + 0.5 - ox) / st.unit, (y + 0.5 - oy) / st.unit};
        for (const auto& line : g->lines)
          for (std::size_t k = 1; k < line.size(); ++k)
            if (segmentDistance(p, line[k - 1], line[k]) * st.unit <= st.pen) mask[y * W + x] = 1;
      }
    left += st.advance();
  }
}

double textWidth(const std::string& text, const TextStyle& st) {
  double w = 0;
  for (char ch : text) w += glyphFor(ch) ? st.advance() : st.advance() / 2;
  return w - st.gap;
}
bool inMask(const std::vector<UC>& m, int x, int y) { return x >= 0 && x < W && y >= 0 && y < H && m[y * W + x]; }

// Bold letters: a gold ramp over the letter height, light top-left and dark
// bottom-right edges, a one-pixel outline and a drop shadow.
void drawLetters(std::vector<UC>& img, const std::vector<UC>& m, int top, int height, int shadow,
                 bool gold) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      UC& p = img[y * W + x];
      if (inMask(m, x, y)) {
        if (gold) {
          int k = std::clamp((y - top) * kGoldN / height, 0, kGoldN - 1);
          p = UC(kGold0 + k);
          if (!inMask(m, x, y - 1) || !inMask(m, x - 1, y)) p = kLightEdge;
          if (!inMask(m, x, y + 1) || !inMask(m, x + 1, y)) p = kDarkEdge;
          if (!inMask(m, x, y - 1) && !inMask(m, x - 1, y)) p = kHighlight;
        } else {
          p = (!inMask(m, x, y - 1)) ? kSubLight : kSubText;
        }
        continue;
      }
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) edge = edge || inMask(m, x + dx, y + dy);
      if (edge) {
        p = gold ? kOutline : kSubShadow;
      } else if (p == 0 && inMask(m, x - shadow, y - shadow)) {
        p = gold ? kShadow : kSubShadow;
      }
    }
}

void drawFrame(std::vector<UC>& img) {
  auto put = [&](int x, int y, UC c) { img[y * W + x] = c; };
  // Two lines round the screen, above row 199 (the strokes never reach it).
  for (int x = 2; x <= 317; ++x) {
    put(x, 2, kFrameLight), put(x, 3, kFrame), put(x, 4, kFrameDark);
    put(x, 195, kFrameLight), put(x, 196, kFrame), put(x, 197, kFrameDark);
  }
  for (int y = 2; y <= 197; ++y) {
    put(2, y, kFrameLight), put(3, y, kFrame), put(4, y, kFrameDark);
    put(315, y, kFrameLight), put(316, y, kFrame), put(317, y, kFrameDark);
  }
  for (int x = 7; x <= 312; ++x) put(x, 7, kFrameDeep), put(x, 192, kFrameDeep);
  for (int y = 7; y <= 192; ++y) put(7, y, kFrameDeep), put(312, y, kFrameDeep);
  // Diamonds at the corners.
  const int corners[4][2] = {{7, 7}, {312, 7}, {7, 192}, {312, 192}};
  for (const auto& c : corners)
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        int a = std::abs(dx) + std::abs(dy);
        if (a <= 4) put(c[0] + dx, c[1] + dy, a <= 1 ? kHighlight : a <= 3 ? kFrameLight : kFrame);
      }
}

void makeFree(std::vector<UC>& img) {
  img.assign(W * H, 0);
  drawFrame(img);
  const std::string title = "VGA DEMO";
  const TextStyle big{6, 4, 5};
  const int top = 18, height = int(6 * big.unit + 2 * big.pen);
  std::vector<UC> mask(W * H, 0);
  stamp(mask, title, std::floor((W - textWidth(title, big)) / 2), top, big);
  drawLetters(img, mask, top, height, 3, true);
  const std::string sub = "320 X 200 X 256";
  const TextStyle small{2.2, 1.1, 4};
  const int stop = 172;
  std::vector<UC> smask(W * H, 0);
  stamp(smask, sub, std::floor((W - textWidth(sub, small)) / 2), stop, small);
  drawLetters(img, smask, stop, int(6 * small.unit + 2 * small.pen), 1, false);
}

// --- PCX ----------------------------------------------------------------------------

// The palette goes into the file with 8-bit components.
std::vector<UC> encodePcx(const std::vector<UC>& img, const Palette6& pal) {
  std::vector<UC> pal8;
  for (const auto& e : pal)
    for (int k = 0; k < 3; ++k) pal8.push_back(UC(to8(e[k])));
  return pcx_encoder::file(img.data(), pal8.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen-pictures OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<UC> dezu, title;
  Palette6 pal{};
  makeDezu(dezu, pal);
  makeFree(title);
  for (const auto& [name, img] : {std::pair{"dezu0.pcx", &dezu}, std::pair{"free.pcx", &title}}) {
    std::string path = dir + "/" + name;
    const std::vector<UC> pcx = encodePcx(*img, pal);
    const std::string err = host::writeFileAtomically(path, pcx.data(), pcx.size());
    if (!err.empty()) {
      std::fprintf(stderr, "gen-pictures: cannot write %s\n", err.c_str());
      return 1;
    }
  }
  return 0;
}
