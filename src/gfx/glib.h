// GLIB: mode 13h, the off-screen buffer, pixels, lines, fills, image blocks
// and bitmap characters. A `d` after the underscore writes video memory, the
// form without it writes _VBuff. Offsets are linear (x + 320*y) and nothing
// is clipped, except that a byte whose offset falls outside the 64000 bytes
// of its target is dropped.
#pragma once
#include "common/types.h"

extern UC* _VBuff;

void _SetMode(SI mode);
void _Init0x13();
void _Close0x13();
void _WaitVert();

void _PutPixel(SI x, SI y, UC color);
void _dPutPixel(SI x, SI y, UC color);
void _DrawHLine(SI x, SI y, SI xl, UC color);
void _dDrawHLine(SI x, SI y, SI xl, UC color);
void _DrawVLine(SI x, SI y, SI yl, UC color);
void _dDrawVLine(SI x, SI y, SI yl, UC color);
void _FillScr(UC color);
void _dFillScr(UC color);
void _VBuffToScr();
void _VBuffToScrP(SI ba, SI ea);

// Image blocks: yl rows of xl bytes, one row after another.
void _PutImage(SI x, SI y, SI xl, SI yl, UC* sor);
void _dPutImage(SI x, SI y, SI xl, SI yl, UC* sor);
void _GetImage(SI x, SI y, SI xl, SI yl, UC* tag);
void _dGetImage(SI x, SI y, SI xl, SI yl, UC* tag);

// Bitmap characters: one byte per row, bit 7 leftmost, a 1 drawn, a 0 left.
void _PutChar8x10(SI x, SI y, UC color, SC* buf);
void _PutChar8x10M(SI x, SI y, UC color, SC* buf);
void _dPutChar8x10(SI x, SI y, UC color, SC* buf);
void _dPutChar8x10M(SI x, SI y, UC color, SC* buf);
void _PutChar8x8(SI x, SI y, UC color, SC* buf);
void _PutChar8x8M(SI x, SI y, UC color, SC* buf);
void _dPutChar8x8(SI x, SI y, UC color, SC* buf);
void _dPutChar8x8M(SI x, SI y, UC color, SC* buf);
// The routine they are all made of, which also draws the text's narrower
// glyphs: `rows` glyph rows of `width` columns (bits 7 down to 8 - width;
// a width above 8 counts as 8). With `multi`, row r is drawn in color + r.
void _PutCharW(SI x, SI y, UC color, const SC* buf, SI rows, SI width, BOOL multi);
void _dPutCharW(SI x, SI y, UC color, const SC* buf, SI rows, SI width, BOOL multi);
