// The PC's display as character cells of a terminal: each cell shows two
// (or, with quadrant blocks, four) pixels of its own through a block glyph
// and its two colours. The 320x200 picture is shown at 4:3, as the monitor
// showed mode 13h, fitted to the terminal and centred; each shown pixel is
// the average of the VGA pixels it covers, so that thin lines and the
// message's strokes keep their weight instead of vanishing between samples.
//
// A Renderer remembers what the terminal shows and writes only the cells
// that look different, as one string of escape sequences per frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <vgademo/types.h>

namespace host::term {

// What the terminal can show. Palette modes use the xterm 256-colour cube
// and grey ramp, or the 16 standard colours (8 as backgrounds, which is
// all the Linux console takes).
enum class ColorMode { TrueColor, Palette256, Palette16 };
// The mode that a terminal of these variables announces (null: unset).
ColorMode colorModeFor(const char* colorterm, const char* term);

enum class Blocks { Half, Quadrant };

// The terminal's size in cells, and in pixels where it reports them
// (0 otherwise, as tmux does: cells are then taken as 1:2).
struct Geometry {
  int cols = 80, rows = 25;
  int xpixel = 0, ypixel = 0;
};

// Where the picture goes, in cells (0-based).
struct CellLayout {
  int left = 0, top = 0, width = 0, height = 0;
  bool tooSmall = true;
};
CellLayout fitPicture(const Geometry& g);

// Below this picture size (cells) only a notice is shown (noticeLines).
inline constexpr int kMinPictureCols = 24;
inline constexpr int kMinPictureRows = 9;
// The picture grows no larger than this (cells), which bounds the
// renderer's buffers on a terminal of any size; it stays centred.
inline constexpr int kMaxPictureCols = 1000;
inline constexpr int kMaxPictureRows = 500;

// The too-small notice for a terminal of cols x rows, as the lines shown
// from its top left: the whole sentence where it fits word-wrapped, else a
// shorter form, else the shortest cut to the rows. No line is wider than
// cols.
std::vector<std::string> noticeLines(int cols, int rows);

class Renderer {
 public:
  Renderer(ColorMode mode, Blocks blocks, Geometry g = {});
  // A new terminal size: the next frame redraws everything.
  void resize(const Geometry& g);
  // Everything is redrawn at the next frame (what the terminal shows is
  // not known: a frame was cut short on the way out).
  void invalidate() { fresh_ = true; }
  // Appends to `out` what turns the shown frame into this one; nothing
  // when it looks the same.
  void render(const UC* video, const UC* dac, std::string& out);

  const CellLayout& layout() const { return layout_; }
  const Geometry& geometry() const { return geometry_; }

 private:
  struct Cell {
    std::uint32_t fg = 0, bg = 0;  // colour codes in the mode (see encode)
    std::uint16_t glyph = 0;       // index into the glyph table; 0: space
    bool operator==(const Cell&) const = default;
  };
  void filter(const UC* video, const UC* dac);
  void makeCells();
  void emit(std::string& out);
  void emitNotice(std::string& out);

  ColorMode mode_;
  Blocks blocks_;
  Geometry geometry_;
  CellLayout layout_;
  bool fresh_ = true;
  bool noticeShown_ = false;
  // Which VGA columns (rows) each shown column (row) covers, and by how
  // much of each: overlaps in units where a VGA pixel is `shown` long and
  // a shown pixel `vga` long, so that each shown pixel's weights add up to
  // the VGA size along that axis.
  struct Span {
    int first = 0, count = 0, weights = 0;  // weights: index into w
  };
  struct Axis {
    std::vector<Span> spans;
    std::vector<std::uint32_t> w;
  };
  static Axis makeAxis(int vga, int shown);

  int subW_ = 0, subH_ = 0;          // the filtered picture, in sub-cell pixels
  Axis xAxis_, yAxis_;
  // What the terminal's SGR state is; -1: not known.
  std::int64_t sgrFg_ = -1, sgrBg_ = -1;
  std::vector<std::uint32_t> rowSums_;  // horizontal pass, per VGA row
  std::vector<std::uint32_t> sub_;      // 0xRRGGBB per sub-cell pixel
  std::vector<Cell> cells_, shown_;
  std::vector<bool> known_;             // shown_ is on the terminal
};

// The colour codes the renderer emits for one RGB colour (exposed for
// tests): the xterm 256-colour index, or the 16-colour index, nearest.
int nearest256(std::uint32_t rgb);
int nearest16(std::uint32_t rgb, int count);  // count: 16 or 8

}  // namespace host::term
