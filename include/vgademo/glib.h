// GLIB: mode 13h, the off-screen buffer _VBuff, pixels, lines, fills, image
// blocks and bitmap characters. A `d` after the underscore writes video
// memory (what is shown), the form without it writes _VBuff, which a program
// then copies to the screen with _VBuffToScr. Offsets are linear
// (x + 320 * y) and nothing is clipped: a run past column 319 goes on at
// column 0 of the next row. Only a byte whose offset falls outside the 64000
// bytes of its target is dropped, so no coordinate writes outside a buffer.
//
//   _Init0x13();                      // mode 13h, _VBuff obtained and cleared
//   _FillScr(1);                      // draw into _VBuff...
//   _DrawHLine(0, 100, 320, 15);
//   _WaitVert(); _VBuffToScr();       // ...and show it between two frames
//   _Close0x13();                     // _VBuff released, text mode
#pragma once
#include <vgademo/types.h>

// The off-screen buffer, 64000 bytes laid out as the screen: obtained by
// _Init0x13, released by _Close0x13. The buffer forms draw only while it is
// held (not before _Init0x13 nor after _Close0x13).
extern UC* _VBuff;

// Sets video mode `mode` through the video BIOS (13h: 320 x 200, 256
// colours, screen cleared, BIOS palette loaded in the DAC; 3: text mode).
void _SetMode(SI mode);
// Obtains _VBuff and clears it to 0, then sets mode 13h; a buffer still held
// from an earlier call is released first.
void _Init0x13();
// Releases _VBuff (the pointer keeps its old value) and sets text mode 3.
void _Close0x13();
// Waits until a vertical retrace runs (one in progress counts) and then until
// it ends: one call per frame paces a loop at 70.086 frames a second.
// Touches port 3DAh only.
void _WaitVert();

// Sets pixel (x, y) of _VBuff to color.
void _PutPixel(SI x, SI y, UC color);
// Sets pixel (x, y) of the screen to color.
void _dPutPixel(SI x, SI y, UC color);
// Fills xl pixels of _VBuff from (x, y) rightward (on into the next rows).
void _DrawHLine(SI x, SI y, SI xl, UC color);
// Fills xl pixels of the screen from (x, y) rightward (on into the next rows).
void _dDrawHLine(SI x, SI y, SI xl, UC color);
// Fills yl pixels of _VBuff from (x, y) downward.
void _DrawVLine(SI x, SI y, SI yl, UC color);
// Fills yl pixels of the screen from (x, y) downward.
void _dDrawVLine(SI x, SI y, SI yl, UC color);
// Fills all of _VBuff with color.
void _FillScr(UC color);
// Fills the whole screen with color.
void _dFillScr(UC color);
// Copies all of _VBuff to the screen.
void _VBuffToScr();
// Copies rows ba..ea of _VBuff to the screen (rows outside 0..199 skipped).
void _VBuffToScrP(SI ba, SI ea);

// Copies a block of yl rows of xl bytes (sor, row after row) into _VBuff
// with its top-left at (x, y); every byte is copied, 0 too.
void _PutImage(SI x, SI y, SI xl, SI yl, UC* sor);
// Copies a block of yl rows of xl bytes (sor) onto the screen at (x, y).
void _dPutImage(SI x, SI y, SI xl, SI yl, UC* sor);
// Copies yl rows of xl bytes of _VBuff from (x, y) into the block tag; bytes
// whose place lies outside _VBuff keep what tag held.
void _GetImage(SI x, SI y, SI xl, SI yl, UC* tag);
// Copies yl rows of xl bytes of the screen from (x, y) into the block tag.
void _dGetImage(SI x, SI y, SI xl, SI yl, UC* tag);

// Draws into _VBuff an 8 x 10 character: buf holds 10 row bytes, bit 7
// leftmost; a set bit is drawn in color, a clear bit leaves the pixel.
void _PutChar8x10(SI x, SI y, UC color, SC* buf);
// As _PutChar8x10, row r in color + r (multi-colour).
void _PutChar8x10M(SI x, SI y, UC color, SC* buf);
// As _PutChar8x10, on the screen.
void _dPutChar8x10(SI x, SI y, UC color, SC* buf);
// As _PutChar8x10M, on the screen.
void _dPutChar8x10M(SI x, SI y, UC color, SC* buf);
// Draws into _VBuff an 8 x 8 character from 8 row bytes in buf.
void _PutChar8x8(SI x, SI y, UC color, SC* buf);
// As _PutChar8x8, row r in color + r (multi-colour).
void _PutChar8x8M(SI x, SI y, UC color, SC* buf);
// As _PutChar8x8, on the screen.
void _dPutChar8x8(SI x, SI y, UC color, SC* buf);
// As _PutChar8x8M, on the screen.
void _dPutChar8x8M(SI x, SI y, UC color, SC* buf);
// Draws into _VBuff a character of `rows` row bytes (buf) and `width`
// columns (bits 7 down to 8 - width; above 8 counts as 8), row r in
// color + r when multi is True: the routine every character form uses.
void _PutCharW(SI x, SI y, UC color, const SC* buf, SI rows, SI width, BOOL multi);
// As _PutCharW, on the screen.
void _dPutCharW(SI x, SI y, UC color, const SC* buf, SI rows, SI width, BOOL multi);
