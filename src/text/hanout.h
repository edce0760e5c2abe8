// HANOUT's tables and scratch behind the toolkit's text interface
// (vgademo/hanout.h): the jamo glyphs, the Johab field tables and shape
// variants, the glyph buffers.
#pragma once
#include <vgademo/hanout.h>

// The jamo fonts are built at compile time from their artwork
// (font_jamo.cpp); the names refer to those tables.
extern const unsigned char (&first)[8][20][10];
extern const unsigned char (&middle)[4][22][10];
extern const unsigned char (&end)[4][28][10];
extern const SC hantable[3][32];
extern const SC cho_tb_yes[22];
extern const SC cho_tb_no[22];
extern const SC jong_tb[22];

extern char han_mem[10];
extern char eng_mem[9];
