// HANOUT: the built-in fonts, Hangul syllable composition and the drawing
// of ASCII and Johab strings, each character with a one-pixel shadow.
#pragma once
#include "common/types.h"

// The ASCII font, 9 rows a glyph, built at compile time from its artwork
// (font_english.cpp).
extern const unsigned char (&english)[128][9];

// Text state.
extern SI _x;
extern SI _y;
extern SC _BkColor;
extern SC _MCFlag;

void or_image(char* src, char* dest, SI lens);
void htextxy(SC cho, SC jung, SC jong, SC color);
void put_8x10(SI x, SI y, char* buf, SI color);
void put_8x10_mc(SI x, SI y, char* buf, SI color);
void put_5x9(SI x, SI y, char* buf, SI color);
void put_5x9_mc(SI x, SI y, char* buf, SI color);
void textxy(SC text, SC color);
void gputs(SI x, SI y, SC color, char* st);
void gprintf(SI x, SI y, SC color, const char* fmt, ...);
