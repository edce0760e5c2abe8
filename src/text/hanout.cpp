// HANOUT: text straight into video memory. ASCII comes from the 5 x 9 font;
// a Hangul syllable is composed from its Johab fields out of 8 x 10 jamo
// glyphs (font_jamo.cpp). Every character is drawn twice: a shadow one pixel
// down and right in _BkColor, then the glyph itself.
#include <vgademo/hanout.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <vgademo/glib.h>
#include "text/hanout_internal.h"

namespace hanout {

// Johab field value (0..31) -> jamo index, for the initial, the vowel and
// the final. The fill codes and the values the standard leaves unassigned
// give 0, "none".
const SC hantable[3][32] = {
    // Initials: field - 1 for 2..20.
    {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,  //
     15, 16, 17, 18, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    // Vowels: 3..7, 10..15, 18..23 and 26..29.
    {0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 6, 7, 8, 9, 10, 11,  //
     0, 0, 12, 13, 14, 15, 16, 17, 0, 0, 18, 19, 20, 21, 0, 0},
    // Finals: 2..17 and 19..29.
    {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,  //
     15, 16, 0, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 0, 0},
};

// Shape variants, selected by the vowel index (0 = no vowel).
//                         -  ㅏ ㅐ ㅑ ㅒ ㅓ ㅔ ㅕ ㅖ ㅗ ㅘ ㅙ ㅚ ㅛ ㅜ ㅝ ㅞ ㅟ ㅠ ㅡ ㅢ ㅣ
const SC cho_tb_no[22]  = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0};
const SC cho_tb_yes[22] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5};
const SC jong_tb[22]    = {0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1};

char han_mem[10];
char eng_mem[9];

}  // namespace hanout

SI _x = 0;
SI _y = 0;
SC _BkColor = 8;
SC _MCFlag = 0;

void hanout::reset() {
  std::memset(han_mem, 0, sizeof han_mem);
  std::memset(eng_mem, 0, sizeof eng_mem);
  _x = 0;
  _y = 0;
  _BkColor = 8;
  _MCFlag = 0;
}

using namespace hanout;

namespace {

// Glyphs go through the drawing library's character routine: rows of
// `width` pixels at (x, y), row r in the low byte of color (+ r with
// `multi`). Offsets are linear, so a glyph past column 319 goes on at the
// next row; a pixel whose offset falls outside the screen image is dropped.
void putGlyph(SI x, SI y, const char* buf, int rows, int width, SI color, bool multi) {
  _dPutCharW(x, y, UC(color), reinterpret_cast<const SC*>(buf), SI(rows), SI(width), multi ? True : False);
}

// The shadow is always one colour; only _MCFlag == 1 steps the glyph's
// colour by one palette index per row.
void drawWithShadow(const char* buf, int rows, int width, SC color) {
  putGlyph(SI(_x + 1), SI(_y + 1), buf, rows, width, _BkColor, false);
  putGlyph(_x, _y, buf, rows, width, color, _MCFlag == 1);
}

}  // namespace

void or_image(char* src, char* dest, SI lens) {
  for (SI i = 0; i < lens; ++i) dest[i] = char(dest[i] | src[i]);
}

void put_8x10(SI x, SI y, char* buf, SI color) { putGlyph(x, y, buf, 10, 8, color, false); }
void put_8x10_mc(SI x, SI y, char* buf, SI color) { putGlyph(x, y, buf, 10, 8, color, true); }
void put_5x9(SI x, SI y, char* buf, SI color) { putGlyph(x, y, buf, 9, 5, color, false); }
void put_5x9_mc(SI x, SI y, char* buf, SI color) { putGlyph(x, y, buf, 9, 5, color, true); }

// Codes outside 0..127 have no glyph; drawn directly they show as a blank
// cell (gputs never passes one).
void textxy(SC text, SC color) {
  if (text >= 0) {
    std::memcpy(eng_mem, english[int(text)], sizeof eng_mem);
  } else {
    std::memset(eng_mem, 0, sizeof eng_mem);
  }
  drawWithShadow(eng_mem, 9, 5, color);
  _x = SI(_x + 6);
}

// The fields are 5 bits wide; only their low 5 bits are looked at.
void htextxy(SC cho, SC jung, SC jong, SC color) {
  const SC h1 = hantable[0][cho & 31];
  const SC h2 = hantable[1][jung & 31];
  const SC h3 = hantable[2][jong & 31];
  const SC t1 = h3 != 0 ? cho_tb_yes[h2] : cho_tb_no[h2];
  // No initial, ㄱ and ㅋ select vowel variants 0 and 2, the other initials
  // 1 and 3; the built-in font draws each pair alike.
  const SC t2 = SC((h1 == 0 || h1 == 1 || h1 == 16 ? 0 : 1) + (h3 != 0 ? 2 : 0));
  const SC t3 = jong_tb[h2];

  if (h1 != 0) {
    std::memcpy(han_mem, first[t1][h1], sizeof han_mem);
  } else {
    std::memset(han_mem, 0, sizeof han_mem);
  }
  char part[10];
  if (h2 != 0) {
    std::memcpy(part, middle[t2][h2], sizeof part);
    or_image(part, han_mem, 10);
  }
  if (h3 != 0) {
    std::memcpy(part, end[t3][h3], sizeof part);
    or_image(part, han_mem, 10);
  }

  drawWithShadow(han_mem, 10, 8, color);
  _x = SI(_x + 9);
}

void gputs(SI x, SI y, SC color, char* st) {
  _x = x;
  _y = y;
  if (!st) return;
  // The length is taken first: a lead byte just before the terminator takes
  // the terminator as its second byte, and the string ends there.
  const std::size_t len = std::strlen(st);
  for (std::size_t i = 0; i < len; ++i) {
    const UC data1 = UC(st[i]);
    if (data1 >= 0x80) {
      ++i;
      const UC data2 = UC(st[i]);
      const SC cho = SC((data1 >> 2) & 31);
      const SC jung = SC((data1 & 3) * 8 + (data2 >> 5));
      const SC jong = SC(data2 & 31);
      htextxy(cho, jung, jong, color);
    } else {
      textxy(SC(data1), color);
    }
  }
}

// vsnprintf cuts a result longer than the buffer (254 characters and the
// terminating zero); the cut string is drawn. A missing format draws nothing.
void gprintf(SI x, SI y, SC color, const char* fmt, ...) {
  char str[255] = "";
  if (!fmt) return gputs(x, y, color, str);
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(str, sizeof str, fmt, ap);
  va_end(ap);
  if (n < 0) str[0] = 0;
  gputs(x, y, color, str);
}
