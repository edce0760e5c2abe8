// A terminal as the tests read the front end's bytes: an independent
// reading of the escape sequences (cursor position, erase, SGR colours,
// the alternate screen and the cursor's visibility, the mouse and focus
// reports, the keyboard protocol's stack) into a grid of cells,
// each with its glyph and the colours it shows. It shares no code with the
// renderer, and it names every sequence it does not know.
#pragma once
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace termtest {

inline constexpr std::uint32_t kDefaultColor = 0xFF000000u;
// CAN, as terminals take it: inside an escape sequence or a character it
// ends it unapplied; elsewhere it does nothing.
inline constexpr char kCan = 0x18;

inline std::uint32_t rgb(int r, int g, int b) { return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b); }

// xterm's 256 colours from its definition: 16 system colours (taken here
// as the VGA's), a 6x6x6 cube of levels 0, 95, 135, ..., 255, and 24 greys
// from 8 in steps of 10.
inline std::uint32_t xterm256(int n) {
  static const std::uint32_t vga[16] = {
      rgb(0, 0, 0),     rgb(170, 0, 0),   rgb(0, 170, 0),   rgb(170, 85, 0),
      rgb(0, 0, 170),   rgb(170, 0, 170), rgb(0, 170, 170), rgb(170, 170, 170),
      rgb(85, 85, 85),  rgb(255, 85, 85), rgb(85, 255, 85), rgb(255, 255, 85),
      rgb(85, 85, 255), rgb(255, 85, 255), rgb(85, 255, 255), rgb(255, 255, 255)};
  if (n < 16) return vga[n];
  if (n >= 232) return rgb(8 + 10 * (n - 232), 8 + 10 * (n - 232), 8 + 10 * (n - 232));
  auto level = [](int v) { return v == 0 ? 0 : 55 + 40 * v; };
  n -= 16;
  return rgb(level(n / 36), level(n / 6 % 6), level(n % 6));
}

struct Cell {
  std::string glyph = " ";
  std::uint32_t fg = kDefaultColor, bg = kDefaultColor;
  // The cell's four quarters (top left, top right, bottom left, bottom
  // right) as they look; empty for a glyph that is no block.
  std::vector<std::uint32_t> quarters() const {
    static const char* const blocks[16] = {" ", "▘", "▝", "▀", "▖", "▌", "▞", "▛",
                                           "▗", "▚", "▐", "▜", "▄", "▙", "▟", "█"};
    for (int mask = 0; mask < 16; ++mask)
      if (glyph == blocks[mask]) {
        std::vector<std::uint32_t> q(4);
        for (int i = 0; i < 4; ++i) q[i] = (mask >> i & 1) ? fg : bg;
        return q;
      }
    return {};
  }
};

class Screen {
 public:
  Screen(int cols, int rows) : cols_(cols), rows_(rows), cells_(std::size_t(cols) * rows) {}

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  const Cell& at(int col, int row) const { return cells_[std::size_t(row) * cols_ + col]; }
  bool altScreen = false;
  bool cursorVisible = true;
  std::set<int> reportModes;  // mouse (1000, 1002, 1003, 1006) and focus (1004) reports on
  // The keyboard protocol's stack, one per screen as terminals keep it:
  // [0] the main screen's, [1] the alternate's.
  int keyboardPushes[2] = {0, 0};
  int keyboardQueries = 0;
  bool attributesDefault() const { return fg_ == kDefaultColor && bg_ == kDefaultColor; }
  std::vector<std::string> errors;          // what could not be read
  std::set<std::pair<int, int>> written;    // (col, row) of the glyphs put since clearWritten
  std::set<int> sgrUsed;                    // first parameter of each SGR item seen
  int clears = 0;                           // erases of the whole screen
  int cancels = 0;                          // CANs read (one in a sequence ends it, unapplied)
  void clearWritten() { written.clear(); }

  void feed(std::string_view b) {
    std::size_t i = 0;
    while (i < b.size()) {
      auto c = static_cast<unsigned char>(b[i]);
      if (c == 0x1B) {
        i = escape(b, i);
      } else if (c == kCan) {
        ++cancels;  // outside a sequence it does nothing
        ++i;
      } else if (c < 0x20 || c == 0x7F) {
        errors.push_back("control byte " + std::to_string(c));
        ++i;
      } else {
        std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        std::size_t got = 1;
        while (len > 0 && got < len && i + got < b.size() && (static_cast<unsigned char>(b[i + got]) & 0xC0) == 0x80)
          ++got;
        if (got < len && i + got < b.size() && b[i + got] == kCan) {
          i += got;  // a character cut off and cancelled: nothing is shown
          continue;
        }
        if (len == 0 || got < len) {
          errors.push_back("bad UTF-8");
          ++i;
          continue;
        }
        put(std::string(b.substr(i, len)));
        i += len;
      }
    }
  }

 private:
  void put(const std::string& glyph) {
    if (col_ >= cols_) {  // the pending wrap of the last column
      col_ = 0;
      if (++row_ >= rows_) {
        errors.push_back("scrolled");
        row_ = rows_ - 1;
      }
    }
    Cell& cell = cells_[std::size_t(row_) * cols_ + col_];
    cell.glyph = glyph;
    cell.fg = fg_;
    cell.bg = bg_;
    written.insert({col_, row_});
    ++col_;
  }

  std::size_t escape(std::string_view b, std::size_t i) {
    if (i + 1 < b.size() && b[i + 1] == kCan) return i + 1;  // cancelled
    if (i + 1 >= b.size() || b[i + 1] != '[') {
      errors.push_back("ESC without [");
      return i + 1;
    }
    std::size_t j = i + 2;
    bool priv = j < b.size() && b[j] == '?';
    char mark = j < b.size() && (b[j] == '<' || b[j] == '>') ? b[j] : 0;
    if (priv || mark) ++j;
    std::vector<int> params;
    int v = -1;
    for (; j < b.size(); ++j) {
      char ch = b[j];
      if (ch >= '0' && ch <= '9') {
        v = (v < 0 ? 0 : v) * 10 + (ch - '0');
      } else if (ch == ';') {
        params.push_back(v);
        v = -1;
      } else {
        break;
      }
    }
    if (j >= b.size()) {
      errors.push_back("unterminated CSI");
      return j;
    }
    if (b[j] == kCan) return j;  // cancelled: the CAN is read next
    params.push_back(v);
    char final = b[j];
    auto p = [&](std::size_t k, int dflt) { return k < params.size() && params[k] >= 0 ? params[k] : dflt; };
    int& pushes = keyboardPushes[altScreen ? 1 : 0];
    if (mark == '>' && final == 'u') {
      ++pushes;
    } else if (mark == '<' && final == 'u') {
      pushes = std::max(0, pushes - p(0, 1));  // popping an empty stack does nothing
    } else if (priv && final == 'u') {
      ++keyboardQueries;
    } else if (mark) {
      errors.push_back(std::string("CSI ") + mark + final);
    } else if (priv && (final == 'h' || final == 'l')) {
      bool on = final == 'h';
      int mode = p(0, 0);
      if (mode == 1049) altScreen = on;
      else if (mode == 25) cursorVisible = on;
      else if (mode == 1000 || mode == 1002 || mode == 1003 || mode == 1004 || mode == 1006)
        on ? (void)reportModes.insert(mode) : (void)reportModes.erase(mode);
      else errors.push_back("private mode " + std::to_string(p(0, 0)));
    } else if (!priv && final == 'H') {
      row_ = p(0, 1) - 1;
      col_ = p(1, 1) - 1;
      if (row_ < 0 || row_ >= rows_ || col_ < 0 || col_ >= cols_) {
        errors.push_back("cursor outside the screen");
        row_ = col_ = 0;
      }
    } else if (!priv && final == 'J' && p(0, 0) == 2) {
      for (Cell& c : cells_) c = Cell{" ", fg_, bg_};
      ++clears;
    } else if (!priv && final == 'm') {
      sgr(params);
    } else {
      errors.push_back(std::string("CSI ") + final);
    }
    return j + 1;
  }

  void sgr(const std::vector<int>& params) {
    for (std::size_t k = 0; k < params.size(); ++k) {
      int n = params[k] < 0 ? 0 : params[k];
      sgrUsed.insert(n);
      auto take = [&](std::size_t count) {
        if (k + count >= params.size()) {
          errors.push_back("short SGR");
          k = params.size();
          return false;
        }
        return true;
      };
      if (n == 0) {
        fg_ = bg_ = kDefaultColor;
      } else if (n >= 30 && n <= 37) {
        fg_ = xterm256(n - 30);
      } else if (n >= 90 && n <= 97) {
        fg_ = xterm256(n - 90 + 8);
      } else if (n >= 40 && n <= 47) {
        bg_ = xterm256(n - 40);
      } else if (n == 39) {
        fg_ = kDefaultColor;
      } else if (n == 49) {
        bg_ = kDefaultColor;
      } else if ((n == 38 || n == 48) && k + 1 < params.size() && params[k + 1] == 5) {
        if (!take(2)) return;
        std::uint32_t c = xterm256(params[k + 2]);
        (n == 38 ? fg_ : bg_) = c;
        k += 2;
      } else if ((n == 38 || n == 48) && k + 1 < params.size() && params[k + 1] == 2) {
        if (!take(4)) return;
        std::uint32_t c = rgb(params[k + 2], params[k + 3], params[k + 4]);
        (n == 38 ? fg_ : bg_) = c;
        k += 4;
      } else {
        errors.push_back("SGR " + std::to_string(n));
      }
    }
  }

  int cols_, rows_;
  std::vector<Cell> cells_;
  int col_ = 0, row_ = 0;
  std::uint32_t fg_ = kDefaultColor, bg_ = kDefaultColor;
};

}  // namespace termtest
