// What the drawing primitives must do, byte by byte: the model of the screen
// and the off-screen buffer that the drawing tests and the drawing fuzzer
// compare the library's targets with. A target is 64000 bytes addressed by
// linear offsets x + 320*y, unclipped; a byte whose offset falls outside the
// target is dropped (and, for a read into a block, leaves the block's byte
// as it was).
#pragma once
#include <vgademo/types.h>

// The fuzzers keep coverage out of the model (fuzz/oracle.h, included
// first, defines ORACLE); elsewhere the model is plain inline code.
#ifdef ORACLE
#define DRAW_MODEL ORACLE inline
#else
#define DRAW_MODEL inline
#endif

namespace model {

inline long offsetOf(SI x, SI y) { return long(x) + 320L * y; }
inline bool onScreen(long off) { return off >= 0 && off < kScreenBytes; }
inline void put(UC* t, long off, UC v) {
  if (onScreen(off)) t[off] = v;
}

DRAW_MODEL void hLine(UC* t, SI x, SI y, SI xl, UC c) {
  for (long i = 0; i < xl; ++i) put(t, offsetOf(x, y) + i, c);
}

DRAW_MODEL void vLine(UC* t, SI x, SI y, SI yl, UC c) {
  for (long i = 0; i < yl; ++i) put(t, offsetOf(x, y) + 320 * i, c);
}

// Rows ba..ea of src onto t at the same offsets.
DRAW_MODEL void copyRows(UC* t, const UC* src, SI ba, SI ea) {
  const long from = 320L * ba, to = 320L * (ea + 1L);
  for (long off = from < 0 ? 0 : from; off < to && off < kScreenBytes; ++off) t[off] = src[off];
}

DRAW_MODEL void putImage(UC* t, SI x, SI y, SI xl, SI yl, const UC* blk) {
  if (xl <= 0 || yl <= 0) return;
  for (long r = 0; r < yl; ++r)
    for (long c = 0; c < xl; ++c) put(t, offsetOf(x, y) + 320 * r + c, blk[r * xl + c]);
}

DRAW_MODEL void getImage(const UC* t, SI x, SI y, SI xl, SI yl, UC* blk) {
  if (xl <= 0 || yl <= 0) return;
  for (long r = 0; r < yl; ++r)
    for (long c = 0; c < xl; ++c) {
      long off = offsetOf(x, y) + 320 * r + c;
      if (onScreen(off)) blk[r * xl + c] = t[off];
    }
}

// Rows 199 up to y of column x from a picture, bottom row first.
DRAW_MODEL void column(UC* t, SI x, SI y, const UC* pic) {
  for (long r = 199; r >= y; --r)
    if (onScreen(x + 320 * r)) t[x + 320 * r] = pic[x + 320 * r];
}

// A glyph of `rows` row bytes, `width` pixels from bit 7 down; the multi-
// colour form draws row r in color + r (8 bits).
DRAW_MODEL void glyph(UC* t, SI x, SI y, const UC* buf, int rows, int width, UC color, bool multi) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < width; ++c)
      if (buf[r] & (0x80 >> c)) put(t, offsetOf(x, y) + 320L * r + c, multi ? UC(color + r) : color);
}

}  // namespace model
