// The terminal renderer into a buffer, read back by the tests' own reading
// of the escape sequences (test_term_screen.h), against a reference area
// filter written here in floating point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "host/term/term_render.h"
#include "pc/front_end.h"
#include "shell/null.h"
#include "tests/test_term_screen.h"

namespace {

using host::term::Blocks;
using host::term::ColorMode;
using host::term::Geometry;
using host::term::Renderer;
using termtest::Screen;

struct Frame {
  std::vector<UC> video = std::vector<UC>(kScreenBytes);
  std::vector<UC> dac = std::vector<UC>(kPaletteBytes);
};

int channel(std::uint32_t c, int k) { return int(c >> (16 - 8 * k) & 0xFF); }

// The picture as a grid of w x h shown pixels, each the mean of the VGA
// pixels under it (by area), in 8-bit host colour.
std::vector<std::array<double, 3>> reference(const Frame& f, int w, int h) {
  std::vector<std::array<double, 3>> out(std::size_t(w) * h);
  double sx = double(kScreenW) / w, sy = double(kScreenH) / h;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      double x0 = i * sx, x1 = (i + 1) * sx, y0 = j * sy, y1 = (j + 1) * sy;
      std::array<double, 3> sum{};
      for (int y = int(y0); y < kScreenH && y < y1; ++y)
        for (int x = int(x0); x < kScreenW && x < x1; ++x) {
          double a = (std::min(x1, x + 1.0) - std::max(x0, double(x))) *
                     (std::min(y1, y + 1.0) - std::max(y0, double(y)));
          const UC* e = &f.dac[3 * f.video[y * kScreenW + x]];
          for (int k = 0; k < 3; ++k) sum[k] += a * std::round((e[k] & 63) * 255.0 / 63.0);
        }
      for (int k = 0; k < 3; ++k) out[std::size_t(j) * w + i][k] = sum[k] / (sx * sy);
    }
  return out;
}

double distance(std::uint32_t c, const std::array<double, 3>& r) {
  double d = 0;
  for (int k = 0; k < 3; ++k) d += (channel(c, k) - r[k]) * (channel(c, k) - r[k]);
  return std::sqrt(d);
}

Frame randomFrame(unsigned seed) {
  std::mt19937 rng(seed);
  Frame f;
  for (auto& v : f.video) v = UC(rng() % 256);
  for (auto& v : f.dac) v = UC(rng() % 64);
  return f;
}

// One-pixel lines and a gradient: what point sampling loses or aliases.
Frame linesFrame() {
  Frame f;
  for (int i = 0; i < 256; ++i) f.dac[3 * i] = f.dac[3 * i + 1] = f.dac[3 * i + 2] = UC(i / 4);
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x)
      f.video[y * kScreenW + x] = UC(x % 7 == 0 || y % 5 == 0 ? 255 : y < 100 ? 0 : x * 255 / 319);
  return f;
}

// Frames of the demo itself on the virtual PC, the default run's keys at
// frames 700 and 2600: the plasma with the message and the pictures. The
// run goes to its end, so that every scene frees what it took.
const std::map<std::uint64_t, Frame>& demoFrames() {
  static const std::map<std::uint64_t, Frame> frames = [] {
    struct Grab : pc::Sink {
      std::map<std::uint64_t, Frame> got;
      void frame(const pc::Frame& f) override {
        if (f.number == 700 || f.number == 2600) pc::pushKey(' ');
        if (f.number == 400 || f.number == 1500) {
          Frame& g = got[f.number];
          std::copy(f.video, f.video + kScreenBytes, g.video.begin());
          std::copy(f.dac, f.dac + kPaletteBytes, g.dac.begin());
        }
      }
    } grab;
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(VGADEMO_SOURCE_DIR "/assets");
    pc::boot(pc::Clock::Virtual, &grab);
    shell::main();
    pc::boot(pc::Clock::Virtual);
    std::filesystem::current_path(cwd);
    return grab.got;
  }();
  return frames;
}

Screen renderOnce(Renderer& r, const Frame& f, Screen screen) {
  std::string out;
  r.render(f.video.data(), f.dac.data(), out);
  screen.feed(out);
  return screen;
}

// Every cell of the picture shows the reference colours of its two halves
// (to rounding), every cell around it is left alone.
void expectHalfBlocks(const Renderer& r, const Screen& s, const Frame& f, double tolerance) {
  const auto& l = r.layout();
  auto ref = reference(f, l.width, 2 * l.height);
  int bad = 0;
  for (int row = 0; row < s.rows(); ++row)
    for (int col = 0; col < s.cols(); ++col) {
      bool inside = col >= l.left && col < l.left + l.width && row >= l.top && row < l.top + l.height;
      if (!inside) {
        EXPECT_EQ(s.written.count({col, row}), 0u) << "outside the picture at " << col << "," << row;
        continue;
      }
      auto q = s.at(col, row).quarters();
      ASSERT_EQ(q.size(), 4u) << "glyph '" << s.at(col, row).glyph << "' at " << col << "," << row;
      int cx = col - l.left, cy = row - l.top;
      ASSERT_EQ(q[0], q[1]);
      ASSERT_EQ(q[2], q[3]);
      double dt = distance(q[0], ref[std::size_t(2 * cy) * l.width + cx]);
      double db = distance(q[2], ref[std::size_t(2 * cy + 1) * l.width + cx]);
      if ((dt > tolerance || db > tolerance) && ++bad < 5)
        ADD_FAILURE() << "cell " << cx << "," << cy << " off by " << dt << " / " << db;
    }
  EXPECT_EQ(bad, 0);
}

TEST(TermLayout, FitsThePictureAtFourToThreeAndCentresIt) {
  struct Case {
    Geometry g;
    int left, top, width, height;
    bool tooSmall;
  } cases[] = {
      // No pixel size: a cell is twice as tall as wide, a half cell square,
      // so the picture is 4/3 times as many cells wide as half cells tall.
      {{80, 25}, 6, 0, 67, 25, false},
      {{160, 50}, 13, 0, 133, 50, false},
      {{240, 67}, 30, 0, 179, 67, false},
      {{300, 40}, 96, 0, 107, 40, false},   // wide: pillars left and right
      {{40, 50}, 0, 17, 40, 15, false},     // narrow: bars above and below
      // Pixel sizes as a terminal reports them: 8x16 cells are the same as
      // none, square ones take twice as many rows for the same width.
      {{100, 40, 800, 640}, 0, 1, 100, 38, false},
      {{100, 40, 1000, 400}, 23, 0, 53, 40, false},
      {{24, 9}, 0, 0, 24, 9, false},
      {{23, 9}, 0, 0, 23, 9, true},
      {{80, 8}, 29, 0, 21, 8, true},
      {{0, 0}, 0, 0, 0, 0, true},
      {{-5, 20}, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    auto l = host::term::fitPicture(c.g);
    SCOPED_TRACE(std::to_string(c.g.cols) + "x" + std::to_string(c.g.rows));
    EXPECT_EQ(l.tooSmall, c.tooSmall);
    if (c.width == 0) continue;
    EXPECT_EQ(l.left, c.left);
    EXPECT_EQ(l.top, c.top);
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
  }
}

TEST(TermColors, FollowWhatTheTerminalAnnounces) {
  struct Case {
    const char *colorterm, *term;
    ColorMode mode;
  } cases[] = {
      {"truecolor", "xterm", ColorMode::TrueColor},
      {"24bit", "linux", ColorMode::TrueColor},
      {nullptr, "xterm-256color", ColorMode::Palette256},
      {"", "tmux-256color", ColorMode::Palette256},
      {"yes", "screen-256color", ColorMode::Palette256},
      {nullptr, "linux", ColorMode::Palette16},
      {nullptr, "xterm", ColorMode::Palette16},
      {nullptr, nullptr, ColorMode::Palette16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::term::colorModeFor(c.colorterm, c.term), c.mode)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
}

TEST(TermRenderer, TrueColourCellsAreTheAreaMeansOfTheirPixels) {
  const auto& demo = demoFrames();
  ASSERT_EQ(demo.size(), 2u);
  for (const auto& [n, f] : demo) {  // the scenes in full view, not a fade's black
    std::set<int> colours;
    for (int i = 0; i < kScreenBytes; ++i) {
      const UC* e = &f.dac[3 * f.video[i]];
      colours.insert(e[0] << 12 | e[1] << 6 | e[2]);
    }
    EXPECT_GT(colours.size(), 60u) << "frame " << n;
  }
  struct Case {
    const char* name;
    Frame frame;
  } frames[] = {{"lines", linesFrame()}, {"random", randomFrame(1)},
                {"plasma and message", demo.at(400)}, {"pictures", demo.at(1500)}};
  for (Geometry g : {Geometry{80, 25}, Geometry{160, 50}, Geometry{37, 13}, Geometry{90, 30, 900, 900}})
    for (const Case& c : frames) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(g.cols) + "x" + std::to_string(g.rows));
      Renderer r(ColorMode::TrueColor, Blocks::Half, g);
      Screen s = renderOnce(r, c.frame, Screen(g.cols, g.rows));
      EXPECT_TRUE(s.errors.empty()) << s.errors.front();
      expectHalfBlocks(r, s, c.frame, 1.8);  // rounding of three channels
    }
}

TEST(TermRenderer, RewritesOnlyTheCellsThatChanged) {
  Geometry g{160, 50};
  Renderer r(ColorMode::TrueColor, Blocks::Half, g);
  Frame a = randomFrame(2);
  Screen s = renderOnce(r, a, Screen(g.cols, g.rows));
  s.clearWritten();

  std::string out;
  r.render(a.video.data(), a.dac.data(), out);
  EXPECT_EQ(out, "") << "the same frame again";

  // A 10x10 square of new pixels: cells of 320/133 x 200/100 pixels.
  Frame b = a;
  for (int y = 100; y < 110; ++y)
    for (int x = 200; x < 210; ++x) b.video[y * kScreenW + x] = UC(b.video[y * kScreenW + x] ^ 0x55);
  s = renderOnce(r, b, s);
  EXPECT_FALSE(s.written.empty());
  for (auto [col, row] : s.written) {
    int cx = col - r.layout().left, cy = row - r.layout().top;
    EXPECT_TRUE(cx * 320 / 133 <= 210 && (cx + 1) * 320 / 133 + 1 >= 200 && cy * 4 <= 110 && cy * 4 + 4 >= 100)
        << "cell " << cx << "," << cy << " rewritten";
  }
  expectHalfBlocks(r, s, b, 1.8);

  // A palette entry that only the square shows changes only its cells.
  Frame c = b;
  std::fill(c.video.begin(), c.video.end(), UC(1));
  s = renderOnce(r, c, s);
  for (int y = 40; y < 60; ++y)
    for (int x = 40; x < 80; ++x) c.video[y * kScreenW + x] = 2;
  s = renderOnce(r, c, s);
  s.clearWritten();
  c.dac[3 * 2] = UC(c.dac[3 * 2] ^ 32);
  s = renderOnce(r, c, s);
  EXPECT_GE(s.written.size(), 8u * 5u);
  EXPECT_LE(s.written.size(), 18u * 7u);
  expectHalfBlocks(r, s, c, 1.8);
}

TEST(TermRenderer, Palette256CellsAreTheNearestCubeOrGrey) {
  auto frame = randomFrame(3);
  Geometry g{120, 40};
  Renderer r(ColorMode::Palette256, Blocks::Half, g);
  Screen s = renderOnce(r, frame, Screen(g.cols, g.rows));
  EXPECT_TRUE(s.errors.empty());
  EXPECT_EQ(s.sgrUsed.count(2) + s.sgrUsed.count(30) + s.sgrUsed.count(40), 0u) << "only 38;5 / 48;5";
  const auto& l = r.layout();
  auto ref = reference(frame, l.width, 2 * l.height);
  for (int cy = 0; cy < l.height; ++cy)
    for (int cx = 0; cx < l.width; ++cx) {
      auto q = s.at(l.left + cx, l.top + cy).quarters();
      ASSERT_EQ(q.size(), 4u);
      for (int half = 0; half < 2; ++half) {
        const auto& want = ref[std::size_t(2 * cy + half) * l.width + cx];
        double best = 1e9;
        for (int n = 16; n < 256; ++n) best = std::min(best, distance(termtest::xterm256(n), want));
        ASSERT_LE(distance(q[2 * half], want), best + 2.0) << "cell " << cx << "," << cy;
      }
    }
}

TEST(TermRenderer, SixteenColoursUseOnlyTheStandardSequences) {
  // The 16 VGA text colours as 6-bit DAC entries, in blocks of 20x50.
  Frame f;
  const int level[4] = {0, 21, 42, 63};
  const int vga[16][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 1, 0}, {0, 0, 2}, {2, 0, 2}, {0, 2, 2}, {2, 2, 2},
                          {1, 1, 1}, {3, 1, 1}, {1, 3, 1}, {3, 3, 1}, {1, 1, 3}, {3, 1, 3}, {1, 3, 3}, {3, 3, 3}};
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) f.dac[3 * i + k] = UC(level[vga[i][k]]);
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) f.video[y * kScreenW + x] = UC((x / 20 + y / 50 * 5) % 16);
  Geometry g{160, 50};
  Renderer r(ColorMode::Palette16, Blocks::Half, g);
  Screen s = renderOnce(r, f, Screen(g.cols, g.rows));
  EXPECT_TRUE(s.errors.empty());
  for (int n : s.sgrUsed)
    EXPECT_TRUE(n == 0 || (n >= 30 && n <= 37) || (n >= 90 && n <= 97) || (n >= 40 && n <= 47)) << "SGR " << n;
  // Cells well inside a block show its colour exactly, bright ones too.
  const auto& l = r.layout();
  auto ref = reference(f, l.width, 2 * l.height);
  int exact = 0, inside = 0;
  for (int cy = 0; cy < l.height; ++cy)
    for (int cx = 0; cx < l.width; ++cx) {
      const auto& top = ref[std::size_t(2 * cy) * l.width + cx];
      const auto& bottom = ref[std::size_t(2 * cy + 1) * l.width + cx];
      int x = (cx * 320 + 160) / l.width, y = (cy * 200 + 100) / l.height;
      std::uint32_t want = termtest::xterm256(f.video[y * kScreenW + x]);
      if (distance(want, top) > 0.5 || distance(want, bottom) > 0.5) continue;
      ++inside;
      auto q = s.at(l.left + cx, l.top + cy).quarters();
      exact += q.size() == 4 && q[0] == want && q[3] == want;
    }
  EXPECT_GT(inside, 4000);
  EXPECT_EQ(exact, inside);
}

TEST(TermRenderer, QuadrantsPickTheClosestTwoColourSplit) {
  ASSERT_EQ(demoFrames().count(400), 1u);
  Frame f = demoFrames().at(400);
  Geometry g{100, 34};
  Renderer r(ColorMode::TrueColor, Blocks::Quadrant, g);
  Screen s = renderOnce(r, f, Screen(g.cols, g.rows));
  EXPECT_TRUE(s.errors.empty());
  const auto& l = r.layout();
  auto ref = reference(f, 2 * l.width, 2 * l.height);
  double worse = 0;
  for (int cy = 0; cy < l.height; ++cy)
    for (int cx = 0; cx < l.width; ++cx) {
      std::array<double, 3> px[4];
      for (int i = 0; i < 4; ++i) px[i] = ref[std::size_t(2 * cy + i / 2) * 2 * l.width + 2 * cx + i % 2];
      // Every split into two sets, each shown as its mean.
      double best = 1e18;
      for (int mask = 0; mask < 16; ++mask) {
        std::array<double, 3> mean[2] = {};
        int n[2] = {};
        for (int i = 0; i < 4; ++i) {
          int side = mask >> i & 1;
          ++n[side];
          for (int k = 0; k < 3; ++k) mean[side][k] += px[i][k];
        }
        double e = 0;
        for (int i = 0; i < 4; ++i) {
          int side = mask >> i & 1;
          for (int k = 0; k < 3; ++k) e += std::pow(px[i][k] - mean[side][k] / n[side], 2);
        }
        best = std::min(best, e);
      }
      auto q = s.at(l.left + cx, l.top + cy).quarters();
      ASSERT_EQ(q.size(), 4u);
      double e = 0;
      for (int i = 0; i < 4; ++i) e += std::pow(distance(q[i], px[i]), 2);
      // The best split's colours, each rounded by up to one step.
      worse = std::max(worse, std::sqrt(e) - std::sqrt(best));
    }
  EXPECT_LE(worse, std::sqrt(12.0));
}

// The notice says in the room there is what is wrong, wrapped at words,
// and then nothing more until the terminal is resized.
TEST(TermRenderer, ATooSmallTerminalGetsANoticeThatFitsUntilResized) {
  const std::string full = "is too small for the picture: make it at least 24x9.";
  struct Case {
    int cols, rows;
    std::string text;  // the notice read back, its lines joined by spaces
  } cases[] = {
      {20, 6, "The terminal (20x6) " + full},
      {80, 8, "The terminal (80x8) " + full},
      {23, 2, "Too small (23x2): make it 24x9 or more."},
      {23, 1, "Too small: needs 24x9"},
      {10, 1, "Too small"},
      {4, 2, "Too smal"},  // the shortest form, cut to the rows
      {3, 1, "Too"},
      {1, 1, "T"},
  };
  Frame f = randomFrame(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    Renderer r(ColorMode::TrueColor, Blocks::Half, Geometry{c.cols, c.rows});
    Screen s = renderOnce(r, f, Screen(c.cols, c.rows));
    EXPECT_TRUE(s.errors.empty()) << s.errors.front();
    std::string text;
    for (int row = 0; row < c.rows; ++row) {
      std::string line;
      for (int col = 0; col < c.cols; ++col) line += s.at(col, row).glyph;
      line.erase(line.find_last_not_of(' ') + 1);
      if (!line.empty()) text += (text.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(text, c.text);
    std::string out;
    r.render(f.video.data(), f.dac.data(), out);
    EXPECT_EQ(out, "");
  }

  Renderer r(ColorMode::TrueColor, Blocks::Half, Geometry{20, 6});
  Screen s = renderOnce(r, f, Screen(20, 6));
  r.resize(Geometry{80, 25});
  s = renderOnce(r, f, Screen(80, 25));
  EXPECT_EQ(s.clears, 1);
  expectHalfBlocks(r, s, f, 1.8);
}

// Past the cap on the picture's size the picture stops growing and stays
// in the middle of the terminal.
TEST(TermRenderer, AHugeTerminalGetsTheCappedPictureCentred) {
  Frame f = randomFrame(5);
  struct Case {
    Geometry g;
    int width, height;
  } cases[] = {{{1200, 300}, 800, 300}, {{2000, 600}, 1000, 375}, {{1100, 1000}, 1000, 375}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.g.cols) + "x" + std::to_string(c.g.rows));
    Renderer r(ColorMode::Palette256, Blocks::Half, c.g);
    const auto& l = r.layout();
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
    EXPECT_EQ(l.left, (c.g.cols - c.width) / 2);
    EXPECT_EQ(l.top, (c.g.rows - c.height) / 2);
    Screen s = renderOnce(r, f, Screen(c.g.cols, c.g.rows));
    EXPECT_TRUE(s.errors.empty()) << s.errors.front();
    ASSERT_EQ(s.written.size(), std::size_t(c.width) * c.height);
    EXPECT_EQ(s.written.begin()->first, l.left);
    EXPECT_EQ(s.written.rbegin()->first, l.left + c.width - 1);
  }
}

}  // namespace
