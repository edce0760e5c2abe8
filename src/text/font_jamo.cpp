// The 8 x 10 jamo font. A syllable is the OR of an initial, a vowel and a
// final glyph, so each part is drawn where it belongs in the cell, with a
// clear row or column between the parts wherever the cell allows:
//
//   initial  rows 0..3 in columns 0..3 beside a vertical vowel, so that
//            column 4 stays clear before the first stroke of ㅐ ㅒ ㅔ ㅖ
//            (the doubled letters too are four columns wide); centred in
//            columns 2..6 above a horizontal vowel. Where a stem rises from
//            the bar (ㅗ ㅛ ㅘ ㅙ ㅚ, and ㅡ ㅢ, which share their variants)
//            or a final follows a horizontal or compound vowel, the initial
//            is three rows high and row 3 stays clear above the vowel. Only
//            ㄹ keeps four rows there: its bars need them.
//   vowel    rows 0..6 (0..7 for ㅜ ㅠ and their compounds) without a final,
//            rows 0..5 with one. The long stroke stands in column 6 for ㅏ ㅑ
//            ㅘ and ㅣ, in column 7 for the others, and ㅐ ㅒ ㅔ ㅖ ㅙ ㅞ have
//            a second one in column 5. The tick of ㅔ in column 4 sits on
//            row 4, below the initial, and so do the lower ones of ㅖ (rows 4
//            and 6, or 2 and 4 before a final). Below the initial a second
//            tick has room to grow, and does: the lower tick of ㅕ reaches
//            column 4, that of ㅖ on row 6 column 3. The two stems of ㅛ and
//            the legs of ㅠ stand wide apart, in columns 2 and 6, where the
//            single one of ㅗ ㅜ is in column 4. Horizontal bars lie on row 5;
//            before a final on row 4 where a stem hangs below them (ㅜ ㅠ ㅝ
//            ㅞ ㅟ). In ㅞ the bar of ㅜ runs on into the first stroke, in
//            place of the tick of ㅔ.
//   final    rows 7..9, below a clear row 6, right-aligned under the vowel:
//            ending in column 6 after ㅏ ㅑ ㅘ and under horizontal vowels,
//            one column further right after the others. ㅆ is two ㅅ side by
//            side; a compound final is two narrow letters, and after a
//            vertical or compound vowel its left letter may reach up into
//            row 6. A vertical vowel leaves that corner clear; the bar of a
//            compound vowel meets it, in syllables hardly ever written.
//
// Index 0 of every table is empty (no such part). Beyond that layout and the
// few glyphs fixed by the format (ㄱ in variant 0 of the initials and the
// finals, ㅏ, ㅗ), the shapes are our own; they are checked to give each of
// the 11172 modern syllables a glyph of its own.
#include "text/glyph_rows.h"
#include "text/hanout_internal.h"

namespace {

using glyph_rows::parse;
using glyph_rows::place;

// Initials beside a vertical vowel, and beside ㅝ ㅞ ㅟ without a final
// (variants 0, 4, 5), rows 0..3.
// ㄱ ㄲ ㄴ ㄷ ㄸ ㄹ ㅁ ㅂ ㅃ ㅅ
constexpr const char* kLeft0[] = {
    "###..... #.#..... #....... ####.... ##.#.... ####.... ####.... #..#.... #.#..... .#......",
    "...#.... .#.#.... #....... #....... #.#..... ...#.... #..#.... ####.... #.#..... .#......",
    "...#.... .#.#.... #....... #....... #.#..... ####.... #..#.... #..#.... ####.... #.#.....",
    "...#.... .#.#.... ####.... ####.... ####.... #....... ####.... ####.... ####.... #..#....",
};

// ㅆ ㅇ ㅈ ㅉ ㅊ ㅋ ㅌ ㅍ ㅎ
constexpr const char* kLeft1[] = {
    ".#.#.... .##..... ####.... ####.... .#...... ###..... ####.... ####.... .#......",
    ".#.#.... #..#.... .#...... .#.#.... ####.... ...#.... ###..... .#.#.... ####....",
    "#.##.... #..#.... #.#..... #.#..... .##..... ####.... #....... .#.#.... #..#....",
    "#.##.... .##..... #..#.... #.#..... #..#.... ...#.... ####.... ####.... .##.....",
};

// Initials beside ㅘ ㅙ ㅚ ㅢ, and beside any compound vowel before a final
// (variants 3, 7): rows 0..2, only ㄹ takes row 3.
// ㄱ ㄲ ㄴ ㄷ ㄸ ㄹ ㅁ ㅂ ㅃ ㅅ
constexpr const char* kLeftShort0[] = {
    "###..... #.#..... #....... ####.... ##.#.... ####.... ####.... #..#.... #.#..... .#......",
    "...#.... .#.#.... #....... #....... #.#..... ...#.... #..#.... ####.... #.#..... #.#.....",
    "...#.... .#.#.... ####.... ####.... ####.... ####.... ####.... ####.... ####.... #..#....",
    "........ ........ ........ ........ ........ #....... ........ ........ ........ ........",
};

// ㅆ ㅇ ㅈ ㅉ ㅊ ㅋ ㅌ ㅍ ㅎ
constexpr const char* kLeftShort1[] = {
    ".#.#.... .##..... ####.... ####.... .#...... ###..... ####.... ####.... .#......",
    ".#.#.... #..#.... .##..... .#.#.... ####.... ####.... ###..... .##..... ####....",
    "#.##.... .##..... #..#.... #.#..... #..#.... ...#.... ####.... ####.... .##.....",
    "........ ........ ........ ........ ........ ........ ........ ........ ........",
};

// Initials above ㅜ ㅠ without a final (variant 2), rows 0..3.
// ㄱ ㄲ ㄴ ㄷ ㄸ ㄹ ㅁ ㅂ ㅃ ㅅ
constexpr const char* kTop0[] = {
    "..####.. ..##.##. ..#..... ..#####. ..##.##. ..#####. ..#####. ..#...#. ..#.#.#. ....#...",
    "......#. ...#..#. ..#..... ..#..... ..#..#.. ......#. ..#...#. ..#####. ..#####. ....#...",
    "......#. ...#..#. ..#..... ..#..... ..#..#.. ..#####. ..#...#. ..#...#. ..#.#.#. ...#.#..",
    "......#. ...#..#. ..#####. ..#####. ..##.##. ..#..... ..#####. ..#####. ..#####. ..#...#.",
};

// ㅆ ㅇ ㅈ ㅉ ㅊ ㅋ ㅌ ㅍ ㅎ
constexpr const char* kTop1[] = {
    "...#.#.. ...###.. ..#####. ..#####. ....#... ..####.. ..#####. ..#####. ....#...",
    "...#.#.. ..#...#. ....#... ...#.#.. ..#####. ......#. ..####.. ...#.#.. ..#####.",
    "..#.#.#. ..#...#. ...#.#.. ..#.#.#. ...#.#.. ..#####. ..#..... ...#.#.. ..#...#.",
    "..#.#.#. ...###.. ..#...#. ..#.#.#. ..#...#. ......#. ..#####. ..#####. ...###..",
};

// Initials above ㅗ ㅛ ㅡ, and above any horizontal vowel before a final
// (variants 1, 6): rows 0..2, only ㄹ takes row 3.
// ㄱ ㄲ ㄴ ㄷ ㄸ ㄹ ㅁ ㅂ ㅃ ㅅ
constexpr const char* kTopShort0[] = {
    "..####.. ..##.##. ..#..... ..#####. ..##.##. ..#####. ..#####. ..#...#. ..#.#.#. ....#...",
    "......#. ...#..#. ..#..... ..#..... ..#..#.. ......#. ..#...#. ..#####. ..#####. ...#.#..",
    "......#. ...#..#. ..#####. ..#####. ..##.##. ..#####. ..#####. ..#####. ..#####. ..#...#.",
    "........ ........ ........ ........ ........ ..#..... ........ ........ ........ ........",
};

// ㅆ ㅇ ㅈ ㅉ ㅊ ㅋ ㅌ ㅍ ㅎ
constexpr const char* kTopShort1[] = {
    "...#.#.. ...###.. ..#####. ..#####. ....#... ..####.. ..#####. ..#####. ....#...",
    "...#.#.. ..#...#. ....#... ...#.#.. ..#####. ..#####. ..####.. ...#.#.. ..#####.",
    "..#.#.#. ...###.. ...#.#.. ..#.#.#. ..##.##. ......#. ..#####. ..#####. ...###..",
    "........ ........ ........ ........ ........ ........ ........ ........ ........",
};

// Vowels of a syllable without final (variants 0, 1), rows 0..7.
// ㅏ ㅐ ㅑ ㅒ ㅓ ㅔ ㅕ ㅖ ㅗ ㅘ ㅙ
constexpr const char* kVowel0[] = {
    "......#. .....#.# ......#. .....#.# .......# .....#.# .......# .....#.# ........ ......#. .....#.#",
    "......#. .....#.# ......## .....### .......# .....#.# .....### .....#.# ........ ......#. .....#.#",
    "......## .....### ......#. .....#.# .....### .....#.# .......# .....#.# ........ ......## .....###",
    "......#. .....#.# ......#. .....#.# .......# .....#.# .......# .....#.# ........ ......#. .....#.#",
    "......#. .....#.# ......## .....### .......# ....##.# ....#### ....##.# ....#... ..#...#. .#...#.#",
    "......#. .....#.# ......#. .....#.# .......# .....#.# .......# .....#.# ######## #####.#. ####.#.#",
    "......#. .....#.# ......#. .....#.# .......# .....#.# .......# ...###.# ........ ......#. .....#.#",
    "........ ........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
};

// ㅚ ㅛ ㅜ ㅝ ㅞ ㅟ ㅠ ㅡ ㅢ ㅣ
constexpr const char* kVowel1[] = {
    ".......# ........ ........ .......# .....#.# .......# ........ ........ .......# ......#.",
    ".......# ........ ........ .......# .....#.# .......# ........ ........ .......# ......#.",
    ".......# ........ ........ .....### .....#.# .......# ........ ........ .......# ......#.",
    ".......# ........ ........ .......# .....#.# .......# ........ ........ .......# ......#.",
    "..#....# ..#...#. ........ .......# .....#.# .......# ........ ........ .......# ......#.",
    "######.# ######## ######## #####..# #####..# #####..# ######## ######## ######.# ......#.",
    ".......# ........ ....#... ..#....# .#...#.# ..#....# ..#...#. ........ .......# ......#.",
    "........ ........ ....#... ..#....# .#...#.# ..#....# ..#...#. ........ ........ ........",
};

// Vowels before a final (variants 2, 3), rows 0..5.
// ㅏ ㅐ ㅑ ㅒ ㅓ ㅔ ㅕ ㅖ ㅗ ㅘ ㅙ
constexpr const char* kVowelShort0[] = {
    "......#. .....#.# ......#. .....#.# .......# .....#.# .......# .....#.# ........ ......#. .....#.#",
    "......#. .....#.# ......## .....### .......# .....#.# .....### .....#.# ........ ......#. .....#.#",
    "......## .....### ......#. .....#.# .....### .....#.# .......# ....##.# ........ ......## .....###",
    "......#. .....#.# ......#. .....#.# .......# .....#.# .......# .....#.# ........ ......#. .....#.#",
    "......#. .....#.# ......## .....### .......# ....##.# ....#### ....##.# ....#... ..#...#. .#...#.#",
    "......#. .....#.# ......#. .....#.# .......# .....#.# .......# .....#.# ######## #####.#. ####.#.#",
};

// ㅚ ㅛ ㅜ ㅝ ㅞ ㅟ ㅠ ㅡ ㅢ ㅣ
constexpr const char* kVowelShort1[] = {
    ".......# ........ ........ .......# .....#.# .......# ........ ........ .......# ......#.",
    ".......# ........ ........ .......# .....#.# .......# ........ ........ .......# ......#.",
    ".......# ........ ........ .....### .....#.# .......# ........ ........ .......# ......#.",
    ".......# ........ ........ .......# .....#.# .......# ........ ........ .......# ......#.",
    "..#....# ..#...#. ######## #####..# #####..# #####..# ######## ........ .......# ......#.",
    "######.# ######## ....#... ..#....# .#...#.# ..#....# ..#...#. ######## ######.# ......#.",
};

// Finals after a vertical or compound vowel (variant 0; 1 and 2 are the same
// one column to the right), rows 6..9: row 6 only for the left letter of a
// compound final.
// ㄱ ㄲ ㄳ ㄴ ㄵ ㄶ ㄷ ㄹ ㄺ
constexpr const char* kFinal0[] = {
    "........ ........ ........ ........ ........ ........ ........ ........ .##.....",
    "..####.. ..##.##. .##..#.. ..#..... .#..###. .#...#.. ..#####. ..####.. ..#.##..",
    "......#. ...#..#. ..#..#.. ..#..... .#...#.. .#..###. ..#..... ....#... .#...#..",
    "......#. ...#..#. ..#.#.#. ..#####. .##.#.#. .##..#.. ..#####. ...####. .##..#..",
};

// ㄻ ㄼ ㄽ ㄾ ㄿ ㅀ ㅁ ㅂ ㅄ
constexpr const char* kFinal1[] = {
    ".##..... .##..... .##..... .##..... .##..... .##..... ........ ........ .#.#....",
    "..#.###. ..#.#.#. ..#..#.. ..#.###. ..#.###. ..#..#.. ..#####. ..#...#. .###.#..",
    ".#..#.#. .#..###. .#...#.. .#..##.. .#...#.. .#..###. ..#...#. ..#####. .###.#..",
    ".##.###. .##.###. .##.#.#. .##.###. .##.###. .##..#.. ..#####. ..#####. ....#.#.",
};

// ㅅ ㅆ ㅇ ㅈ ㅊ ㅋ ㅌ ㅍ ㅎ
constexpr const char* kFinal2[] = {
    "........ ........ ........ ........ ........ ........ ........ ........ ........",
    "....#... ..#..#.. ...###.. ..#####. ....#... ..####.. ..#####. ..#####. ....#...",
    "...#.#.. ..#..#.. ..#...#. ....#... ..#####. ..#####. ..####.. ...#.#.. ..#####.",
    "..#...#. .#.##.#. ...###.. ...#.#.. ..##.##. ......#. ..#####. ..#####. ...###..",
};

// Finals below a horizontal vowel (variant 3), rows 7..9.
// ㄱ ㄲ ㄳ ㄴ ㄵ ㄶ ㄷ ㄹ ㄺ
constexpr const char* kFinalLow0[] = {
    "..####.. ..##.##. .##..#.. ..#..... .#..###. .#...#.. ..#####. ..####.. .###.##.",
    "......#. ...#..#. ..#..#.. ..#..... .#...#.. .#..###. ..#..... ....#... ..##..#.",
    "......#. ...#..#. ..#.#.#. ..#####. .##.#.#. .##..#.. ..#####. ...####. .##...#.",
};

// ㄻ ㄼ ㄽ ㄾ ㄿ ㅀ ㅁ ㅂ ㅄ
constexpr const char* kFinalLow1[] = {
    ".##.###. .##.#.#. .###.#.. .##.###. .##.###. .##..#.. ..#####. ..#...#. .#.#.#..",
    "..#.#.#. ..#.###. ..##.#.. ..#.##.. ..#..#.. ..#.###. ..#...#. ..#####. .###.#..",
    "..#####. ..#####. .##.#.#. ..#####. ..#####. ..##.#.. ..#####. ..#####. .####.#.",
};

// ㅅ ㅆ ㅇ ㅈ ㅊ ㅋ ㅌ ㅍ ㅎ
constexpr const char* kFinalLow2[] = {
    "....#... ..#..#.. ...###.. ..#####. ....#... ..####.. ..#####. ..#####. ....#...",
    "...#.#.. ..#..#.. ..#...#. ....#... ..#####. ..#####. ..####.. ...#.#.. ..#####.",
    "..#...#. .#.##.#. ...###.. ...#.#.. ..##.##. ......#. ..#####. ..#####. ...###..",
};

struct Jamo {
  unsigned char first[8][20][10] = {};
  unsigned char middle[4][22][10] = {};
  unsigned char end[4][28][10] = {};
};

template <std::size_t N>
consteval void copyGlyphs(unsigned char (&dst)[N][10], const unsigned char (&src)[N][10], int shift = 0) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t r = 0; r < 10; ++r) dst[i][r] = static_cast<unsigned char>(src[i][r] >> shift);
}

consteval Jamo build() {
  Jamo j;
  unsigned char left[20][10] = {}, leftShort[20][10] = {}, top[20][10] = {}, topShort[20][10] = {};
  place(left, 1, parse<10>(kLeft0, 8, 0, 3), 0);
  place(left, 11, parse<9>(kLeft1, 8, 0, 3), 0);
  place(leftShort, 1, parse<10>(kLeftShort0, 8, 0, 3), 0);
  place(leftShort, 11, parse<9>(kLeftShort1, 8, 0, 3), 0);
  place(top, 1, parse<10>(kTop0, 8, 1, 6), 0);
  place(top, 11, parse<9>(kTop1, 8, 1, 6), 0);
  place(topShort, 1, parse<10>(kTopShort0, 8, 1, 6), 0);
  place(topShort, 11, parse<9>(kTopShort1, 8, 1, 6), 0);
  // Variants: 0 before a vertical vowel, 1 before ㅗ ㅛ ㅡ, 2 before ㅜ ㅠ,
  // 3 and 4 before compound vowels; 5, 6 and 7 the same three places when a
  // final follows.
  copyGlyphs(j.first[0], left);
  copyGlyphs(j.first[1], topShort);
  copyGlyphs(j.first[2], top);
  copyGlyphs(j.first[3], leftShort);
  copyGlyphs(j.first[4], left);
  copyGlyphs(j.first[5], left);
  copyGlyphs(j.first[6], topShort);
  copyGlyphs(j.first[7], leftShort);

  unsigned char vowel[22][10] = {}, vowelShort[22][10] = {};
  place(vowel, 1, parse<11>(kVowel0, 8), 0);
  place(vowel, 12, parse<10>(kVowel1, 8), 0);
  place(vowelShort, 1, parse<11>(kVowelShort0, 8), 0);
  place(vowelShort, 12, parse<10>(kVowelShort1, 8), 0);
  // The vowel looks the same beside every initial; the variants differ only
  // in whether a final follows.
  copyGlyphs(j.middle[0], vowel);
  copyGlyphs(j.middle[1], vowel);
  copyGlyphs(j.middle[2], vowelShort);
  copyGlyphs(j.middle[3], vowelShort);

  unsigned char fin[28][10] = {}, finLow[28][10] = {};
  place(fin, 1, parse<9>(kFinal0, 8, 1, 6), 6);
  place(fin, 10, parse<9>(kFinal1, 8, 1, 6), 6);
  place(fin, 19, parse<9>(kFinal2, 8, 1, 6), 6);
  place(finLow, 1, parse<9>(kFinalLow0, 8, 1, 6), 7);
  place(finLow, 10, parse<9>(kFinalLow1, 8, 1, 6), 7);
  place(finLow, 19, parse<9>(kFinalLow2, 8, 1, 6), 7);
  // 0 after ㅏ ㅑ ㅘ (and no vowel), 3 below a horizontal vowel; 1 and 2 one
  // column to the right, after the vowels whose last stroke is further right.
  copyGlyphs(j.end[0], fin);
  copyGlyphs(j.end[1], fin, 1);
  copyGlyphs(j.end[2], fin, 1);
  copyGlyphs(j.end[3], finLow);
  return j;
}

constexpr Jamo kJamo = build();

}  // namespace

const unsigned char (&hanout::first)[8][20][10] = kJamo.first;
const unsigned char (&hanout::middle)[4][22][10] = kJamo.middle;
const unsigned char (&hanout::end)[4][28][10] = kJamo.end;
