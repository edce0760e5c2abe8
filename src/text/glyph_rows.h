// Glyph artwork as text: rows of '#' (pixel set) and '.' (clear), several
// glyphs side by side in one strip, cells separated by one space. The strips
// are turned into row bytes (bit 7 = leftmost pixel) at compile time; a
// malformed strip or a pixel outside the columns a glyph may use stops the
// compile.
#pragma once
#include <cstddef>

namespace glyph_rows {

struct BadArt {
  const char* why;
};

// `n` glyphs of `rows` rows, as parsed from one strip.
template <std::size_t N, std::size_t Rows>
struct Strip {
  unsigned char g[N][Rows] = {};
};

consteval std::size_t length(const char* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Parses a strip of N cells, each `width` pixels wide, and checks that every
// set pixel lies in columns firstCol..lastCol of its cell.
template <std::size_t N, std::size_t Rows>
consteval Strip<N, Rows> parse(const char* const (&lines)[Rows], std::size_t width, std::size_t firstCol = 0,
                               std::size_t lastCol = 7) {
  Strip<N, Rows> s;
  for (std::size_t r = 0; r < Rows; ++r) {
    const char* line = lines[r];
    if (length(line) != N * (width + 1) - 1) throw BadArt{"strip line of the wrong length"};
    for (std::size_t c = 0; c < N; ++c) {
      unsigned v = 0;
      for (std::size_t x = 0; x < width; ++x) {
        char ch = line[c * (width + 1) + x];
        if (ch == '#') {
          if (x < firstCol || x > lastCol) throw BadArt{"pixel outside the glyph's columns"};
          v |= 0x80u >> x;
        } else if (ch != '.') {
          throw BadArt{"only '#' and '.' draw a glyph"};
        }
      }
      if (c + 1 < N && line[c * (width + 1) + width] != ' ') throw BadArt{"cells are separated by one space"};
      s.g[c][r] = static_cast<unsigned char>(v);
    }
  }
  return s;
}

// Copies the glyphs of a strip into glyphs of `Height` rows, starting at
// row `top` and at glyph index `first`.
template <std::size_t Height, std::size_t M, std::size_t N, std::size_t Rows>
consteval void place(unsigned char (&dst)[M][Height], std::size_t first, const Strip<N, Rows>& s,
                     std::size_t top) {
  if (first + N > M || top + Rows > Height) throw BadArt{"strip does not fit its table"};
  for (std::size_t c = 0; c < N; ++c)
    for (std::size_t r = 0; r < Rows; ++r) dst[first + c][top + r] = s.g[c][r];
}

}  // namespace glyph_rows
