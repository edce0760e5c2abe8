// HANOUT: the built-in fonts, Hangul syllable composition and the drawing
// of ASCII and Johab strings, each character with a one-pixel shadow.
#pragma once
#include "common/types.h"

// The fonts are built at compile time from their artwork (font_*.cpp); the
// names refer to those tables.
extern const unsigned char (&english)[128][9];
extern const unsigned char (&first)[8][20][10];
extern const unsigned char (&middle)[4][22][10];
extern const unsigned char (&end)[4][28][10];
extern const SC hantable[3][32];
extern const SC cho_tb_yes[22];
extern const SC cho_tb_no[22];
extern const SC jong_tb[22];

extern char han_mem[10];
extern char eng_mem[9];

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
