// TEMBREL: two ways of bringing a picture onto the screen pixel by pixel,
// straight into video memory, each step paced by Delay: falling drops
// (random columns fill from the top, one pixel per pick) and vertical
// strokes of a second picture drawn over the first.
//
//   LoadPcxToBuffer(const_cast<char*>("dezu0.pcx"), pic1, pal);
//   LoadPcxToBuffer(const_cast<char*>("free.pcx"), pic2, pal2);
//   _SetPal(reinterpret_cast<char*>(pal));
//   tembrel(pic1, 5);                                    // drops
//   tembrel2(reinterpret_cast<char*>(pic2), reinterpret_cast<char*>(pic1), 0, 1);
#pragma once
#include <vgademo/types.h>

// Reveals the 64000-byte picture pic on the screen by falling drops, one
// pixel per pick of a column by pc::rand, each pick after Delay(dly); ends
// when 319 columns are complete.
void tembrel(UC* pic, SI dly);
// Redraws column x of the screen from row 199 up to row y with the pixels
// of the 64000-byte picture buf.
void ReDrawDotLine(SI x, SI y, char* buf);
// Draws each non-zero pixel of the picture buf1 as a stroke down its column
// and restores buf2 below where buf1 turns 0; top to bottom for direc 1,
// bottom to top otherwise; Delay(dly) per pixel. Both pictures 64000 bytes.
void tembrel2(char* buf1, char* buf2, SI dly, SC direc);
