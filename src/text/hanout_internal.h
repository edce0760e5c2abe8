// HANOUT's own tables and scratch: the jamo glyphs (font_jamo.cpp), the
// Johab field tables and shape variants, the glyph buffers. For the text
// module and its tests; the toolkit's text interface is
// <vgademo/hanout.h>.
#pragma once
#include <vgademo/types.h>

namespace hanout {

// Jamo glyphs of 8 x 10 by shape variant and index: initials, vowels, finals.
extern const unsigned char (&first)[8][20][10];
extern const unsigned char (&middle)[4][22][10];
extern const unsigned char (&end)[4][28][10];
extern const SC hantable[3][32];
extern const SC cho_tb_yes[22];
extern const SC cho_tb_no[22];
extern const SC jong_tb[22];

// The glyph being composed, as textxy and htextxy leave it.
extern char han_mem[10];
extern char eng_mem[9];

// The text state and the glyph buffers back to their start values.
void reset();

}  // namespace hanout
