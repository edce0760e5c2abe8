/*
 * Turns a frame of VGA pixels and its palette into the text that draws it with block glyphs in a
 * terminal. The picture's place and size are worked out once per resize, along with the weights of
 * the scaling and buffers sized to match. Each frame is then averaged down to a few pixels per
 * cell, each cell gets a glyph and two colour codes, and cells that differ from what the terminal
 * already shows are appended to the caller's string. That last step relies on a record of the
 * cells and colours sent so far, so the string must reach the terminal whole and in order. A
 * terminal that is too small gets a text notice instead.
 */
#include "host/term/term_render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "host/present/present.h"

namespace host::term {
namespace {

// Block glyphs by which quarters of the cell show the foreground: bit 0
// top left, 1 top right, 2 bottom left, 3 bottom right.
const char* const kGlyphs[16] = {
    " ",            "\xE2\x96\x98", "\xE2\x96\x9D", "\xE2\x96\x80",  // space ▘ ▝ ▀
    "\xE2\x96\x96", "\xE2\x96\x8C", "\xE2\x96\x9E", "\xE2\x96\x9B",  // ▖ ▌ ▞ ▛
    "\xE2\x96\x97", "\xE2\x96\x9A", "\xE2\x96\x90", "\xE2\x96\x9C",  // ▗ ▚ ▐ ▜
    "\xE2\x96\x84", "\xE2\x96\x99", "\xE2\x96\x9F", "\xE2\x96\x88",  // ▄ ▙ ▟ █
};
// Masks in the bit order of kGlyphs: 3 is bits 0 and 1, the two upper quarters, and 12 is bits 2
// and 3.
constexpr int kTopHalf = 3, kBottomHalf = 12;

// The standard 16 colours as the VGA text mode (and the Linux console)
// shows them.
constexpr std::uint32_t kStandard16[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

constexpr int red(std::uint32_t c) { return int(c >> 16 & 0xFF); }
constexpr int green(std::uint32_t c) { return int(c >> 8 & 0xFF); }
constexpr int blue(std::uint32_t c) { return int(c & 0xFF); }

int distance2(std::uint32_t a, std::uint32_t b) {
  int dr = red(a) - red(b), dg = green(a) - green(b), db = blue(a) - blue(b);
  return dr * dr + dg * dg + db * db;
}

// Gives an index into kCubeLevels, not a level. A tie keeps the lower one: 115 is 20 from both 95
// and 135 and gives index 1.
int nearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  return best;
}

// The colour of palette entry i, which must be 16 to 255: the cube is 16 + 36r + 6g + b, the greys
// follow from 232. Entry 196 leaves 180, so the level indexes are 5, 0, 0 and the colour is
// FF0000. A smaller i would index kCubeLevels below its start.
std::uint32_t palette256(int i) {
  if (i >= 232) {
    auto g = std::uint32_t(8 + 10 * (i - 232));
    return g << 16 | g << 8 | g;
  }
  i -= 16;
  return std::uint32_t(kCubeLevels[i / 36]) << 16 | std::uint32_t(kCubeLevels[i / 6 % 6]) << 8 |
         std::uint32_t(kCubeLevels[i % 6]);
}

void appendInt(std::string& out, int v) {
  // Room for the longest int, the 11 characters of -2147483648. to_chars writes no terminator, so
  // the append stops at r.ptr.
  char buf[12];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// The rounded mean, channel by channel, of those of the four pixels whose bit is set in mask.
// Adding n / 2 rounds to nearest: 10 and 11 give (21 + 1) / 2 = 11.
std::uint32_t mean(const std::uint32_t* px, int mask) {
  int n = 0, r = 0, g = 0, b = 0;
  for (int i = 0; i < 4; ++i)
    if (mask >> i & 1) {
      ++n;
      r += red(px[i]);
      g += green(px[i]);
      b += blue(px[i]);
    }
  if (n == 0) return 0;
  return std::uint32_t((r + n / 2) / n) << 16 | std::uint32_t((g + n / 2) / n) << 8 |
         std::uint32_t((b + n / 2) / n);
}

}  // namespace

// COLORTERM-style text must match exactly and wins over the terminal's name, which need only
// contain "256color". Null counts as empty, so with neither known the result is the 16-colour
// mode.
ColorMode colorModeFor(const char* colorterm, const char* term) {
  std::string ct = colorterm ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return ColorMode::TrueColor;
  std::string t = term ? term : "";
  if (t.find("256color") != std::string::npos) return ColorMode::Palette256;
  return ColorMode::Palette16;
}

// Compares the best cube entry with the best grey and keeps the cube on a tie. For 808080 the cube
// offers level 135 and the grey ramp entry 244, which is exactly 128, so 244 is returned.
int nearest256(std::uint32_t rgb) {
  int cube = 16 + 36 * nearestLevel(red(rgb)) + 6 * nearestLevel(green(rgb)) + nearestLevel(blue(rgb));
  // The grey nearest to a colour is the one nearest to its mean.
  int m = (red(rgb) + green(rgb) + blue(rgb) + 1) / 3;
  // Greys run 8, 18, up to 238, so + 5 rounds to the nearest step. The clamp catches means off
  // both ends: 255 would give step 25 and is held at 23.
  int grey = 232 + std::clamp((m - 8 + 5) / 10, 0, 23);
  return distance2(palette256(grey), rgb) < distance2(palette256(cube), rgb) ? grey : cube;
}

// Looks only at the first `count` colours, so that a caller can leave out the bright ones; a tie
// keeps the lower number.
int nearest16(std::uint32_t rgb, int count) {
  int best = 0;
  for (int i = 1; i < count; ++i)
    if (distance2(kStandard16[i], rgb) < distance2(kStandard16[best], rgb)) best = i;
  return best;
}

// Takes the full height first and derives the width for a 4:3 picture; if that is too wide, the
// width is fixed and the height derived. With cells twice as high as wide and no cap reached,
// 80x24 gives 64x24 at left 8, while 40x24 gives 40x15 at top 4.
CellLayout fitPicture(const Geometry& g) {
  CellLayout l;
  if (g.cols <= 0 || g.rows <= 0) return l;
  // Height of a cell over its width.
  double aspect = 2.0;
  // The pixel size is optional, and zero keeps the default of 2. The clamp keeps an absurd report
  // from stretching the picture out of all proportion.
  if (g.xpixel > 0 && g.ypixel > 0)
    aspect = std::clamp(double(g.ypixel) * g.cols / (double(g.xpixel) * g.rows), 0.25, 8.0);
  // The picture fits the terminal, up to the cap on its size, and is
  // centred in the whole terminal.
  int cols = std::min(g.cols, kMaxPictureCols), rows = std::min(g.rows, kMaxPictureRows);
  int w = int(std::lround(rows * aspect * 4.0 / 3.0));
  int h = rows;
  if (w > cols) {
    w = cols;
    h = std::min(rows, int(std::lround(cols * 3.0 / (4.0 * aspect))));
  }
  // Rounding can bring a side to 0 in a very narrow terminal.
  l.width = std::max(w, 1);
  l.height = std::max(h, 1);
  l.left = (g.cols - l.width) / 2;
  l.top = (g.rows - l.height) / 2;
  l.tooSmall = l.width < kMinPictureCols || l.height < kMinPictureRows;
  return l;
}

// The mode and block style are set before the body runs, as resize reads blocks_ to size the
// buffers.
Renderer::Renderer(ColorMode mode, Blocks blocks, Geometry g) : mode_(mode), blocks_(blocks) { resize(g); }

// Lists, for each shown pixel, the source pixels it overlaps and by how much. For 3 source and 2
// shown pixels, the first takes pixels 0 and 1 with weights 2 and 1, the second pixels 1 and 2
// with weights 1 and 2. The weights of a span add up to vga, which filter's final division relies
// on. With shown 0 the axis is empty.
Renderer::Axis Renderer::makeAxis(int vga, int shown) {
  // Shown pixel i covers [i*vga, (i+1)*vga) and VGA pixel s covers
  // [s*shown, (s+1)*shown), both in units of 1/(vga*shown) of the picture.
  Axis a;
  for (int i = 0; i < shown; ++i) {
    long lo = long(i) * vga, hi = long(i + 1) * vga;
    Span s{int(lo / shown), 0, int(a.w.size())};
    for (int src = s.first; src < vga && long(src) * shown < hi; ++src) {
      long from = std::max(lo, long(src) * shown), to = std::min(hi, long(src + 1) * shown);
      a.w.push_back(std::uint32_t(to - from));
      ++s.count;
    }
    a.spans.push_back(s);
  }
  return a;
}

// Must run whenever the terminal's size changes: the layout, axes and buffers are indexed by one
// another's sizes and have to be rebuilt together. It writes nothing itself; fresh_ makes the next
// render start from an erased screen.
void Renderer::resize(const Geometry& g) {
  // The buffers are bounded by the picture's cap (see fitPicture), whatever
  // the terminal claims.
  geometry_ = g;
  geometry_.cols = std::max(g.cols, 0);
  geometry_.rows = std::max(g.rows, 0);
  layout_ = fitPicture(geometry_);
  int perCellX = blocks_ == Blocks::Quadrant ? 2 : 1;
  // A cell is always two pixels high, and two wide only with quadrants. Zero for a too small
  // terminal leaves the buffers empty.
  subW_ = layout_.tooSmall ? 0 : layout_.width * perCellX;
  subH_ = layout_.tooSmall ? 0 : layout_.height * 2;
  xAxis_ = makeAxis(kScreenW, subW_);
  yAxis_ = makeAxis(kScreenH, subH_);
  rowSums_.assign(std::size_t(kScreenH) * subW_ * 3, 0);
  sub_.assign(std::size_t(subW_) * subH_, 0);
  std::size_t n = layout_.tooSmall ? 0 : std::size_t(layout_.width) * layout_.height;
  cells_.assign(n, Cell{});
  shown_.assign(n, Cell{});
  known_.assign(n, false);
  fresh_ = true;
  noticeShown_ = false;
}

// Scales in two passes, along the rows and then down the columns, so that a source row shared by
// several output rows is summed across just once. The palette is applied first, since colour
// numbers cannot be averaged.
void Renderer::filter(const UC* video, const UC* dac) {
  std::uint32_t argb[256];
  dacToArgb(dac, argb);
  for (int y = 0; y < kScreenH; ++y) {
    const UC* row = video + y * kScreenW;
    std::uint32_t* sums = rowSums_.data() + std::size_t(y) * subW_ * 3;
    for (int i = 0; i < subW_; ++i) {
      const Span& s = xAxis_.spans[i];
      std::uint32_t r = 0, g = 0, b = 0;
      for (int k = 0; k < s.count; ++k) {
        std::uint32_t c = argb[row[s.first + k]], w = xAxis_.w[s.weights + k];
        r += w * (c >> 16 & 0xFF);
        g += w * (c >> 8 & 0xFF);
        b += w * (c & 0xFF);
      }
      sums[3 * i] = r;
      sums[3 * i + 1] = g;
      sums[3 * i + 2] = b;
    }
  }
  // The weights of both axes multiplied add up to this for every output pixel. The sums are kept
  // undivided until then, so there is one rounding, and even 255 * 320 * 200 = 16,320,000 fits 32
  // bits.
  constexpr std::uint32_t kTotal = std::uint32_t(kScreenW) * kScreenH;
  for (int j = 0; j < subH_; ++j) {
    const Span& s = yAxis_.spans[j];
    for (int i = 0; i < subW_; ++i) {
      std::uint32_t r = 0, g = 0, b = 0;
      for (int k = 0; k < s.count; ++k) {
        const std::uint32_t* sums = rowSums_.data() + (std::size_t(s.first + k) * subW_ + i) * 3;
        std::uint32_t w = yAxis_.w[s.weights + k];
        r += w * sums[0];
        g += w * sums[1];
        b += w * sums[2];
      }
      sub_[std::size_t(j) * subW_ + i] = (r + kTotal / 2) / kTotal << 16 |
                                         (g + kTotal / 2) / kTotal << 8 | (b + kTotal / 2) / kTotal;
    }
  }
}

void Renderer::makeCells() {
  auto code = [&](std::uint32_t rgb, bool background) -> std::uint32_t {
    switch (mode_) {
      case ColorMode::TrueColor: return rgb;
      case ColorMode::Palette256: return std::uint32_t(nearest256(rgb));
      // Backgrounds have codes 40 to 47 here, hence the search among the first eight colours.
      case ColorMode::Palette16: return std::uint32_t(nearest16(rgb, background ? 8 : 16));
    }
    return 0;
  };
  // The reverse of `code`: the colour a code puts on the screen, so that errors are measured
  // against what is really seen.
  auto shownAs = [&](std::uint32_t c) {
    if (mode_ == ColorMode::TrueColor) return c;
    if (mode_ == ColorMode::Palette256) return palette256(int(c));
    return kStandard16[c];
  };
  // A cell whose fg set `mask` shows colour a and the rest colour b.
  // Sixteen colours offer only eight backgrounds: the glyph's complement
  // is tried too, with the colours swapped, and the closer one kept.
  auto cellFor = [&](int mask, std::uint32_t a, std::uint32_t b, const std::uint32_t* px) {
    auto make = [&](int m, std::uint32_t fg, std::uint32_t bg) {
      Cell c{code(fg, false), code(bg, true), std::uint16_t(m)};
      // A cell of one colour is always stored as a space with fg 0. Cells that look alike then
      // compare equal in emit, and no foreground is sent for them.
      if (c.fg == c.bg || m == 0) c = Cell{0, c.bg, 0};
      if (m == 15) c = Cell{0, code(fg, true), 0};
      return c;
    };
    Cell c = make(mask, a, b);
    if (mode_ != ColorMode::Palette16) return c;
    auto error = [&](const Cell& cell) {
      int e = 0;
      for (int i = 0; i < 4; ++i)
        e += distance2(shownAs(cell.glyph >> i & 1 ? cell.fg : cell.bg), px[i]);
      return e;
    };
    // With black above white, the direct form needs a white background and gets AAAAAA, an error
    // of 43350. Swapped, the lower half is drawn in bright white on black with error 0.
    Cell swapped = make(15 & ~mask, b, a);
    if (error(swapped) < error(c)) c = swapped;
    // A bright colour over the whole cell: the full block in it, over the
    // nearest background, which shows where a font's block leaves a seam.
    Cell full{code(mean(px, 15), false), code(mean(px, 15), true), 15};
    // Colours below 8 gain nothing from the full block, as a space on that background shows the
    // same.
    return full.fg >= 8 && error(full) < error(c) ? full : c;
  };
  for (int cy = 0; cy < layout_.height; ++cy) {
    for (int cx = 0; cx < layout_.width; ++cx) {
      std::uint32_t px[4];
      Cell& cell = cells_[std::size_t(cy) * layout_.width + cx];
      if (blocks_ == Blocks::Half) {
        std::uint32_t top = sub_[std::size_t(2 * cy) * subW_ + cx];
        std::uint32_t bottom = sub_[std::size_t(2 * cy + 1) * subW_ + cx];
        // Both quarters of a half count alike, so the four-pixel error works unchanged for half
        // blocks.
        px[0] = px[1] = top;
        px[2] = px[3] = bottom;
        cell = cellFor(kTopHalf, top, bottom, px);
        continue;
      }
      const std::uint32_t* r0 = sub_.data() + std::size_t(2 * cy) * subW_ + 2 * cx;
      px[0] = r0[0];
      px[1] = r0[1];
      px[2] = r0[subW_];
      px[3] = r0[subW_ + 1];
      // The split of the four pixels into two colours that is closest to
      // them: masks 1..7 with their complements cover every split.
      int bestMask = 0, bestError = -1;
      // Mask 0 stands for an undivided cell in the mean of all four pixels. It is tried first and
      // a later mask must be strictly better, so a flat cell stays flat.
      for (int mask = 0; mask < 8; ++mask) {
        std::uint32_t a = mean(px, mask == 0 ? 15 : mask), b = mean(px, 15 & ~mask);
        int e = 0;
        for (int i = 0; i < 4; ++i) e += distance2((mask >> i & 1) || mask == 0 ? a : b, px[i]);
        if (bestError < 0 || e < bestError) {
          bestError = e;
          bestMask = mask;
        }
      }
      std::uint32_t a = mean(px, bestMask == 0 ? 15 : bestMask), b = mean(px, 15 & ~bestMask);
      cell = bestMask == 0 ? cellFor(0, a, a, px) : cellFor(bestMask, a, b, px);
    }
  }
}

// Wraps ever shorter texts to the width and returns the first that fits the rows. No line is
// longer than cols; a size of zero or less gives no lines.
std::vector<std::string> noticeLines(int cols, int rows) {
  std::vector<std::string> lines;
  if (cols <= 0 || rows <= 0) return lines;
  std::string size = std::to_string(cols) + "x" + std::to_string(rows);
  std::string least = std::to_string(kMinPictureCols) + "x" + std::to_string(kMinPictureRows);
  // The longest form that fits, word by word over the lines; a word wider
  // than the terminal is broken, and the shortest form is cut to the rows.
  const std::string forms[] = {
      "The terminal (" + size + ") is too small for the picture: make it at least " + least + ".",
      "Too small (" + size + "): make it " + least + " or more.",
      "Too small: needs " + least,
      "Too small",
  };
  for (const std::string& text : forms) {
    lines.clear();
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find(' ', at);
      std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      // Each turn adds the word to the line, fills an empty line with as much of it as fits, or
      // opens a new line for the next turn. Since cols is at least 1, the word shrinks and the
      // loop ends. At 5 columns "Too small" becomes two lines.
      while (!word.empty()) {
        std::size_t room = lines.empty() ? 0 : std::size_t(cols) - lines.back().size();
        if (!lines.empty() && !lines.back().empty() && word.size() + 1 <= room) {
          lines.back() += " " + word;
          word.clear();
        } else if (!lines.empty() && lines.back().empty()) {
          std::size_t take = std::min(word.size(), std::size_t(cols));
          lines.back() = word.substr(0, take);
          word.erase(0, take);
        } else {
          lines.emplace_back();
        }
      }
    }
    if (int(lines.size()) <= rows) return lines;
  }
  // Reached only when even the shortest form has too many lines, so this cuts and never adds.
  lines.resize(std::size_t(rows));
  return lines;
}

void Renderer::emitNotice(std::string& out) {
  out += "\x1b[0m\x1b[2J";
  std::vector<std::string> lines = noticeLines(geometry_.cols, geometry_.rows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += "\x1b[";
    appendInt(out, int(i) + 1);
    out += ";1H";
    out += lines[i];
  }
  // The reset left the terminal's own colours in force, which match no code; -1 forces the next
  // cell to set its own.
  sgrFg_ = sgrBg_ = -1;
  noticeShown_ = true;
}

// Sends just the cells that changed, and for those just the cursor moves and colours that the
// terminal does not have already. Neighbouring changed cells in a row need no move, as printing
// one advances the cursor.
void Renderer::emit(std::string& out) {
  auto sgrColor = [&](std::uint32_t c, bool background) {
    switch (mode_) {
      case ColorMode::TrueColor:
        out += background ? "48;2;" : "38;2;";
        appendInt(out, red(c));
        out += ';';
        appendInt(out, green(c));
        out += ';';
        appendInt(out, blue(c));
        break;
      case ColorMode::Palette256:
        out += background ? "48;5;" : "38;5;";
        appendInt(out, int(c));
        break;
      case ColorMode::Palette16:
        // Bright foregrounds have a range of their own: colour 4 is 34, colour 12 is 94.
        appendInt(out, background ? 40 + int(c) : c < 8 ? 30 + int(c) : 90 + int(c) - 8);
        break;
    }
  };
  int cursorRow = -1, cursorCol = -1;
  for (int cy = 0; cy < layout_.height; ++cy) {
    for (int cx = 0; cx < layout_.width; ++cx) {
      std::size_t i = std::size_t(cy) * layout_.width + cx;
      const Cell& c = cells_[i];
      if (known_[i] && shown_[i] == c) continue;
      int row = layout_.top + cy, col = layout_.left + cx;
      if (row != cursorRow || col != cursorCol) {
        out += "\x1b[";
        appendInt(out, row + 1);
        out += ';';
        appendInt(out, col + 1);
        out += 'H';
      }
      // A space shows no foreground, so its fg is neither sent nor recorded, and the last one
      // stays valid for later cells.
      bool needFg = c.glyph != 0 && std::int64_t(c.fg) != sgrFg_;
      bool needBg = std::int64_t(c.bg) != sgrBg_;
      if (needFg || needBg) {
        out += "\x1b[";
        if (needFg) sgrColor(c.fg, false);
        if (needFg && needBg) out += ';';
        if (needBg) sgrColor(c.bg, true);
        out += 'm';
        if (needFg) sgrFg_ = c.fg;
        if (needBg) sgrBg_ = c.bg;
      }
      out += kGlyphs[c.glyph];
      // Recorded as shown once appended: text that is dropped by the caller would leave these
      // cells stale until they change or the screen is erased.
      shown_[i] = c;
      known_[i] = true;
      cursorRow = row;
      cursorCol = col + 1;  // the picture ends within the row: a cell after it is on the next row
    }
  }
}

// Appends to out without clearing it. The notice is written once and not per frame; otherwise the
// three steps run in this order, each reading the buffer the one before filled.
void Renderer::render(const UC* video, const UC* dac, std::string& out) {
  if (layout_.tooSmall) {
    if (fresh_ || !noticeShown_) emitNotice(out);
    fresh_ = false;
    return;
  }
  if (fresh_) {
    // The screen is erased in black, the monitor's border around the
    // picture, whatever the terminal's own background is.
    const char* black = mode_ == ColorMode::TrueColor    ? "\x1b[0;48;2;0;0;0m\x1b[2J"
                        : mode_ == ColorMode::Palette256 ? "\x1b[0;48;5;16m\x1b[2J"
                                                         : "\x1b[0;40m\x1b[2J";
    out += black;
    sgrFg_ = -1;
    // Must agree with the sequence chosen above, or emit would leave out a background it needs.
    sgrBg_ = mode_ == ColorMode::Palette256 ? 16 : 0;  // black's code
    std::fill(known_.begin(), known_.end(), false);
    fresh_ = false;
  }
  filter(video, dac);
  makeCells();
  emit(out);
}

}  // namespace host::term
