// PALETTE: loading and reading the VGA DAC, mixing and fading palettes,
// rotating runs of entries, colour filters and nearest-colour remapping. A
// palette is 768 bytes, 256 entries of red, green, blue (0..63); a run of
// entries is named by its first and last entry, both included. A `C` in a
// loader's name waits for the vertical retrace, so that one load per frame
// is also the frame clock; a `P` loads a run of entries only.
//
//   UC pal[kPaletteBytes];
//   _GetPal(reinterpret_cast<char*>(pal));            // the DAC as it stands
//   for (SI r = 100; r >= 0; --r)                      // a fade to black over
//     SetHalfPalette(pal, _TmpPlt, r);                 // 101 frames
//   _SetPalC(reinterpret_cast<char*>(pal));            // back, at the retrace
#pragma once
#include <vgademo/types.h>

// Loads all 256 DAC entries from pal at once (ports 3C8h, 3C9h).
void _SetPal(char* pal);
// Waits for a vertical retrace to begin and end, then loads all 256 DAC
// entries from pal: one call per frame, the frame clock of fades.
void _SetPalC(char* pal);
// Loads DAC entries BeginColor..EndColor from the same entries of pal; the
// run is cut to 0..255, nothing else of pal is read.
void _SetPalP(char* pal, SI BeginColor, SI EndColor);
// As _SetPalP at the start of the next vertical retrace (one in progress is
// let pass).
void _SetPalCP(char* pal, SI BeginColor, SI EndColor);
// Reads all 256 DAC entries into pal (ports 3C7h, 3C9h).
void _GetPal(char* pal);

// A scratch palette, all black at start: the fades' black end.
extern UC _TmpPlt[kPaletteBytes];
// A scratch work palette, for a program's palette of the moment.
extern UC _Palette[kPaletteBytes];

// Writes into pal3 the mix (pal1 * rate + pal2 * (100 - rate)) / 100 of
// each component, in 16-bit arithmetic; rate 100 is pal1, 0 is pal2; pal3
// may be pal1 or pal2. Touches no DAC.
void makeHalfPalette(UC* pal1, UC* pal2, UC* pal3, SI rate);
// Loads the mix of pal1 and pal2 at rate (as makeHalfPalette) into the DAC
// with _SetPalC: one frame.
void SetHalfPalette(UC* pal1, UC* pal2, SI rate);
// Loads an all-black palette into the DAC with _SetPalC.
void SetZeroPlt();
// Fades the DAC from pal2 to pal1: SetHalfPalette at rates 0..end, one frame
// each, with a busy loop of dly counts before each.
void Fade(char* pal1, char* pal2, SI end, SI dly);
// Rotates numColors entries of palBuff from startColor by one entry, towards
// lower entries for direc 0, higher otherwise; a run not wholly within
// 0..255 is left alone. Touches no DAC.
void rotatePalette(char* palBuff, SI numColors, SI startColor, SI direc);

// The first entry filter changes (0 at start); set with maskPalette.
extern SI PAL_BMASK;
// The last entry filter changes (255 at start); set with maskPalette.
extern SI PAL_EMASK;
// Sets the filter range: PAL_BMASK = bv, PAL_EMASK = ev (cut to 0..255 when
// used).
void maskPalette(SI bv, SI ev);
// Changes entries PAL_BMASK..PAL_EMASK of pal in memory: opcode bit 0 grey
// (30/59/11), bit 1 negative (63 - v), bits 2, 3, 4 add step to red, green,
// blue, clamped to 0..63; the bits apply in that order.
void filter(char* pal, SI opcode, SI step);
// For each entry of pal1, writes into carray[0..255] the entry of pal2
// nearest to it (city-block distance, the lowest index on a tie).
void findNearestColor(char* pal1, char* pal2, SI* carray);
// Writes buf1[i] = low byte of PTable[buf2[i]] for size bytes; PTable holds
// 256 entries, buf1 may be buf2.
void makeNearestImage(UC* buf1, UC* buf2, SI* PTable, UI size);
// filter(pal1, op, step), then findNearestColor(pal1, pal2, array): the
// table that remaps a picture in pal1's colours to pal2 as if filtered.
void makeSpecialPalette(UC* pal1, UC* pal2, SI op, SI step, SI* array);
