// GLIB: the lowest drawing layer.
//
// In mode 13h video memory is 64000 bytes at A000h, one palette index per
// pixel, row after row; _VBuff has the same layout. The period code stored
// runs as 16-bit words with one odd byte first, which gives the same bytes as
// storing them one by one in ascending order; here runs are plain byte
// ranges. Offsets are linear and unclipped, so a run past column 319 goes on
// at column 0 of the next row; only the part of a run that would fall outside
// the 64000 bytes of its target is dropped.
#include <vgademo/glib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/glib_internal.h"
#include <vgademo/pc.h>

UC* _VBuff = nullptr;

namespace {

// _VBuff keeps its old value after it is released, as the period code left
// it; the buffer forms draw only while the block is held.
bool vbuffHeld = false;

UC* vbuff() { return vbuffHeld ? _VBuff : nullptr; }

long offsetOf(SI x, SI y) { return long(x) + 320L * y; }

void fillRun(UC* t, long off, long n, UC color) {
  if (!t || n <= 0) return;
  long b = std::max(off, 0L), e = std::min(off + n, long(kScreenBytes));
  if (b < e) std::memset(t + b, color, size_t(e - b));
}

void putRun(UC* t, long off, const UC* src, long n) {
  if (!t || n <= 0) return;
  long b = std::max(off, 0L), e = std::min(off + n, long(kScreenBytes));
  if (b < e) std::memcpy(t + b, src + (b - off), size_t(e - b));
}

// Bytes of the run that lie outside the target are not read; the block keeps
// what it held there.
void getRun(const UC* t, long off, UC* dst, long n) {
  if (!t || n <= 0) return;
  long b = std::max(off, 0L), e = std::min(off + n, long(kScreenBytes));
  if (b < e) std::memcpy(dst + (b - off), t + b, size_t(e - b));
}

// The hottest call of the system (the fire is composited pixel by pixel).
inline void putPixel(UC* t, SI x, SI y, UC color) {
  long off = offsetOf(x, y);
  if (t && off >= 0 && off < kScreenBytes) t[off] = color;
}

void vLine(UC* t, SI x, SI y, SI yl, UC color) {
  if (!t) return;
  for (long i = 0, off = offsetOf(x, y); i < yl; ++i, off += 320)
    if (off >= 0 && off < kScreenBytes) t[off] = color;
}

void putImage(UC* t, SI x, SI y, SI xl, SI yl, const UC* sor) {
  if (!t || xl <= 0 || yl <= 0) return;
  long s = offsetOf(x, y);
  for (long r = 0; r < yl; ++r) putRun(t, s + 320 * r, sor + r * xl, xl);
}

void getImage(const UC* t, SI x, SI y, SI xl, SI yl, UC* tag) {
  if (!t || xl <= 0 || yl <= 0) return;
  long s = offsetOf(x, y);
  for (long r = 0; r < yl; ++r) getRun(t, s + 320 * r, tag + r * xl, xl);
}

void putChar(UC* t, SI x, SI y, UC color, const SC* buf, int rows, int width, bool multi) {
  if (!t) return;
  width = std::min(width, 8);
  long s = offsetOf(x, y);
  for (int r = 0; r < rows; ++r) {
    UC bits = UC(buf[r]);
    UC c = multi ? UC(color + r) : color;
    for (int col = 0; col < width; ++col)
      if (bits & (0x80 >> col)) {
        long off = s + 320L * r + col;
        if (off >= 0 && off < kScreenBytes) t[off] = c;
      }
  }
}

}  // namespace

void glib::reset() {
  if (vbuffHeld) std::free(_VBuff);
  vbuffHeld = false;
  _VBuff = nullptr;
}

void _SetMode(SI mode) { pc::int10(UI(mode)); }

// A start-up while a buffer is still held (a run ended without _Close0x13)
// releases it first, so that it does not leak.
void _Init0x13() {
  if (vbuffHeld) std::free(_VBuff);
  _VBuff = static_cast<UC*>(std::malloc(kScreenBytes));
  vbuffHeld = _VBuff != nullptr;
  fillRun(vbuff(), 0, kScreenBytes, 0);
  _SetMode(0x13);
}

void _Close0x13() {
  if (vbuffHeld) std::free(_VBuff);
  vbuffHeld = false;
  _SetMode(3);
}

void _WaitVert() {
  pc::waitPort(0x3DA, 0x08, 0x08);
  pc::waitPort(0x3DA, 0x08, 0x00);
}

void _PutPixel(SI x, SI y, UC color) { putPixel(vbuff(), x, y, color); }
void _dPutPixel(SI x, SI y, UC color) { putPixel(pc::video(), x, y, color); }
void _DrawHLine(SI x, SI y, SI xl, UC color) { fillRun(vbuff(), offsetOf(x, y), xl, color); }
void _dDrawHLine(SI x, SI y, SI xl, UC color) { fillRun(pc::video(), offsetOf(x, y), xl, color); }
void _DrawVLine(SI x, SI y, SI yl, UC color) { vLine(vbuff(), x, y, yl, color); }
void _dDrawVLine(SI x, SI y, SI yl, UC color) { vLine(pc::video(), x, y, yl, color); }
void _FillScr(UC color) { fillRun(vbuff(), 0, kScreenBytes, color); }
void _dFillScr(UC color) { fillRun(pc::video(), 0, kScreenBytes, color); }

void _VBuffToScr() {
  if (vbuff()) std::memcpy(pc::video(), _VBuff, kScreenBytes);
}

void _VBuffToScrP(SI ba, SI ea) {
  if (!vbuff()) return;
  long b = std::max(320L * ba, 0L), e = std::min(320L * (ea + 1L), long(kScreenBytes));
  if (b < e) std::memcpy(pc::video() + b, _VBuff + b, size_t(e - b));
}

void _PutImage(SI x, SI y, SI xl, SI yl, UC* sor) { putImage(vbuff(), x, y, xl, yl, sor); }
void _dPutImage(SI x, SI y, SI xl, SI yl, UC* sor) { putImage(pc::video(), x, y, xl, yl, sor); }
void _GetImage(SI x, SI y, SI xl, SI yl, UC* tag) { getImage(vbuff(), x, y, xl, yl, tag); }
void _dGetImage(SI x, SI y, SI xl, SI yl, UC* tag) { getImage(pc::video(), x, y, xl, yl, tag); }

void _PutChar8x10(SI x, SI y, UC color, SC* buf) { putChar(vbuff(), x, y, color, buf, 10, 8, false); }
void _PutChar8x10M(SI x, SI y, UC color, SC* buf) { putChar(vbuff(), x, y, color, buf, 10, 8, true); }
void _dPutChar8x10(SI x, SI y, UC color, SC* buf) { putChar(pc::video(), x, y, color, buf, 10, 8, false); }
void _dPutChar8x10M(SI x, SI y, UC color, SC* buf) { putChar(pc::video(), x, y, color, buf, 10, 8, true); }
void _PutChar8x8(SI x, SI y, UC color, SC* buf) { putChar(vbuff(), x, y, color, buf, 8, 8, false); }
void _PutChar8x8M(SI x, SI y, UC color, SC* buf) { putChar(vbuff(), x, y, color, buf, 8, 8, true); }
void _dPutChar8x8(SI x, SI y, UC color, SC* buf) { putChar(pc::video(), x, y, color, buf, 8, 8, false); }
void _dPutChar8x8M(SI x, SI y, UC color, SC* buf) { putChar(pc::video(), x, y, color, buf, 8, 8, true); }

void _PutCharW(SI x, SI y, UC color, const SC* buf, SI rows, SI width, BOOL multi) {
  putChar(vbuff(), x, y, color, buf, rows, width, multi == True);
}
void _dPutCharW(SI x, SI y, UC color, const SC* buf, SI rows, SI width, BOOL multi) {
  putChar(pc::video(), x, y, color, buf, rows, width, multi == True);
}
