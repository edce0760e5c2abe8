// HANOUT: text on the screen in mode 13h. Strings mix one-byte ASCII
// characters, drawn from the built-in 5 x 9 font `english`, with two-byte
// Johab codes, Hangul syllables composed from built-in 8 x 10 jamo glyphs
// (johab.h turns UTF-8 into Johab). Every character is drawn twice, first a
// shadow one pixel down and right in _BkColor, then the glyph in its colour,
// each row one colour higher when _MCFlag is 1. The cursor _x advances 6
// pixels per ASCII character and 9 per syllable; nothing wraps. Text always
// goes to video memory, never to _VBuff.
//
//   _BkColor = 8;                       // dark grey shadow
//   _MCFlag = 0;                        // one colour per glyph
//   gputs(10, 10, 15, const_cast<char*>("Hello"));
//   gprintf(10, 30, 14, "%d frames", 70);
//   textxy('!', 12);                    // at the cursor, after "70 frames"
#pragma once
#include <vgademo/types.h>

// The ASCII font: [code 0..127][row 0..8], 5 pixels per row in bits 7..3.
extern const unsigned char (&english)[128][9];

// The cursor's column: where the next character's left edge goes.
extern SI _x;
// The cursor's row: the top of the next character.
extern SI _y;
// The shadow's palette index (8 at start).
extern SC _BkColor;
// 1: each glyph row one palette index above the last; else one colour (0 at start).
extern SC _MCFlag;

// ORs lens bytes of src into dest: one glyph laid over another.
void or_image(char* src, char* dest, SI lens);
// Draws the Hangul syllable of the 5-bit Johab fields cho, jung, jong (their
// low 5 bits) with its shadow at the cursor on the screen; _x += 9.
void htextxy(SC cho, SC jung, SC jong, SC color);
// Draws an 8 x 10 glyph (10 row bytes in buf, bit 7 leftmost) on the screen
// at (x, y) in the low byte of color; no shadow.
void put_8x10(SI x, SI y, char* buf, SI color);
// As put_8x10, row r in color + r.
void put_8x10_mc(SI x, SI y, char* buf, SI color);
// Draws a 5 x 9 glyph (9 row bytes in buf, bits 7..3) on the screen at
// (x, y) in the low byte of color; no shadow.
void put_5x9(SI x, SI y, char* buf, SI color);
// As put_5x9, row r in color + r.
void put_5x9_mc(SI x, SI y, char* buf, SI color);
// Draws ASCII character text (0..127; others blank) with its shadow at the
// cursor on the screen; _x += 6.
void textxy(SC text, SC color);
// Draws the zero-terminated Johab string st with its first character at
// (x, y) on the screen, setting _x and _y; a null st draws nothing.
void gputs(SI x, SI y, SC color, char* st);
// As gputs, the string formatted from fmt as by printf (at most 254 bytes,
// a longer one is cut); the compiler checks the arguments against fmt.
[[gnu::format(printf, 4, 5)]] void gprintf(SI x, SI y, SC color, const char* fmt, ...);
