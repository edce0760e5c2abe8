// HANOUT: fonts, variant tables, syllable composition, glyph drawing and the
// Johab string output, on the virtual PC.
#include <vgademo/hanout.h>
#include "text/hanout_internal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pc/front_end.h"
#include "support/draw_model.h"
#include "support/iconv_johab.h"

using namespace hanout;  // the module's own tables, by their names

namespace {

// Read during dynamic initialisation, before any test touches the state.
const SI kXAtStart = _x, kYAtStart = _y;
const SC kBkColorAtStart = _BkColor, kMCFlagAtStart = _MCFlag;

using Glyph10 = std::array<UC, 10>;

Glyph10 rows10(std::initializer_list<int> v) {
  Glyph10 g{};
  int i = 0;
  for (int b : v) g[size_t(i++)] = UC(b);
  return g;
}
Glyph10 glyph(const unsigned char (&g)[10]) {
  Glyph10 r{};
  std::memcpy(r.data(), g, 10);
  return r;
}
Glyph10 hanMem() {
  Glyph10 r{};
  std::memcpy(r.data(), han_mem, 10);
  return r;
}
Glyph10 orOf(Glyph10 a, const Glyph10& b) {
  for (size_t i = 0; i < 10; ++i) a[i] = UC(a[i] | b[i]);
  return a;
}

class Hanout : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::boot(pc::Clock::Virtual);
    pc::int10(0x13);
    _x = 0;
    _y = 0;
    _BkColor = SC(253);
    _MCFlag = 0;
  }
  static UC px(int x, int y) { return pc::video()[x + 320 * y]; }
  // Pixels of colour c inside the box [x0, x1] x [y0, y1], and anywhere.
  static int countIn(UC c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += px(x, y) == c;
    return n;
  }
  static int count(UC c) { return countIn(c, 0, 0, 319, 199); }
  static void draw(int x, int y, int color, const std::string& s) {
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back(0);
    gputs(SI(x), SI(y), SC(color), buf.data());
  }
};

// Jamo indexes in the Johab order, which is also Unicode's.
struct Jamo {
  int l, v, t;  // 1..19, 1..21, 0..27
};
Jamo jamoOf(char32_t cp) {
  int s = int(cp - 0xAC00);
  return {s / 588 + 1, s / 28 % 21 + 1, s % 28};
}

// What the composition rules give for indexes (h1, h2, h3).
Glyph10 expectedGlyph(int h1, int h2, int h3) {
  int t1 = h3 ? cho_tb_yes[h2] : cho_tb_no[h2];
  int t2 = (h1 == 0 || h1 == 1 || h1 == 16 ? 0 : 1) + (h3 ? 2 : 0);
  Glyph10 g{};
  if (h1) g = glyph(first[t1][h1]);
  if (h2) g = orOf(g, glyph(middle[t2][h2]));
  if (h3) g = orOf(g, glyph(end[jong_tb[h2]][h3]));
  return g;
}

using testing_support::iconvJohab;

std::string utf8Of(char32_t cp) {
  return {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables

TEST(HanoutTables, TextStateStartValues) {
  EXPECT_EQ(kXAtStart, 0);
  EXPECT_EQ(kYAtStart, 0);
  EXPECT_EQ(kBkColorAtStart, 8);
  EXPECT_EQ(kMCFlagAtStart, 0);
}

TEST(HanoutTables, HantableFollowsTheFieldRulesForAll96Values) {
  for (int f = 0; f < 32; ++f) {
    int ini = f >= 2 && f <= 20 ? f - 1 : 0;
    int vow = f >= 3 && f <= 7     ? f - 2
              : f >= 10 && f <= 15 ? f - 4
              : f >= 18 && f <= 23 ? f - 6
              : f >= 26 && f <= 29 ? f - 8
                                   : 0;
    int fin = f >= 2 && f <= 17 ? f - 1 : f >= 19 && f <= 29 ? f - 2 : 0;
    EXPECT_EQ(hantable[0][f], ini) << "field " << f;
    EXPECT_EQ(hantable[1][f], vow) << "field " << f;
    EXPECT_EQ(hantable[2][f], fin) << "field " << f;
  }
}

TEST(HanoutTables, VariantTablesFollowTheVowelGroups) {
  // Vowel indexes by shape group.
  const std::set<int> vertical = {1, 2, 3, 4, 5, 6, 7, 8, 21}, horizontalO = {9, 13, 19},
                      horizontalU = {14, 18}, compoundO = {10, 11, 12, 20}, compoundU = {15, 16, 17};
  const std::set<int> final0 = {1, 3, 10}, final1 = {5, 7, 12, 15, 17, 20, 21}, final2 = {2, 4, 6, 8, 11, 16},
                      final3 = {9, 13, 14, 18, 19};
  for (int v = 0; v < 22; ++v) {
    int no = v == 0 || vertical.count(v) ? 0
             : horizontalO.count(v)      ? 1
             : horizontalU.count(v)      ? 2
             : compoundO.count(v)        ? 3
                                         : 4;
    int yes = v == 0 || vertical.count(v) ? 5 : horizontalO.count(v) || horizontalU.count(v) ? 6 : 7;
    int fin = v == 0 || final0.count(v) ? 0 : final1.count(v) ? 1 : final2.count(v) ? 2 : 3;
    ASSERT_TRUE(v == 0 || vertical.count(v) + horizontalO.count(v) + horizontalU.count(v) +
                                  compoundO.count(v) + compoundU.count(v) ==
                              1);
    ASSERT_TRUE(v == 0 || final0.count(v) + final1.count(v) + final2.count(v) + final3.count(v) == 1);
    EXPECT_EQ(cho_tb_no[v], no) << "vowel " << v;
    EXPECT_EQ(cho_tb_yes[v], yes) << "vowel " << v;
    EXPECT_EQ(jong_tb[v], fin) << "vowel " << v;
  }
}

// ---------------------------------------------------------------------------
// ASCII font

TEST(HanoutFont, AsciiTellingGlyphs) {
  struct Case {
    int code;
    std::array<int, 9> rows;
  } cases[] = {
      {48, {0x70, 0x88, 0x98, 0xA8, 0xC8, 0x88, 0x70, 0, 0}},
      {65, {0x20, 0x50, 0x88, 0xF8, 0x88, 0x88, 0x88, 0, 0}},
      {103, {0, 0, 0x68, 0x98, 0x88, 0x78, 0x08, 0x88, 0x70}},
      {95, {0, 0, 0, 0, 0, 0, 0xF8, 0, 0}},
      {127, {0, 0x20, 0x50, 0x50, 0x88, 0xF8, 0, 0, 0}},
      {32, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    for (int r = 0; r < 9; ++r)
      EXPECT_EQ(english[c.code][r], c.rows[size_t(r)]) << "code " << c.code << " row " << r;
}

TEST(HanoutFont, AsciiLayoutAndDescenders) {
  const std::string descenders = ",gjpqy";
  for (int c = 0; c < 128; ++c) {
    bool any = false, low = false;
    for (int r = 0; r < 9; ++r) {
      EXPECT_EQ(english[c][r] & 0x07, 0) << "code " << c << " is wider than 5 pixels";
      any |= english[c][r] != 0;
      low |= r >= 7 && english[c][r] != 0;
    }
    EXPECT_EQ(any, c > 32) << "code " << c;
    EXPECT_EQ(low, descenders.find(char(c)) != std::string::npos) << "code " << c;
  }
}

TEST(HanoutFont, PrintableAsciiGlyphsArePairwiseDistinct) {
  std::set<std::array<UC, 9>> seen;
  for (int c = 32; c < 127; ++c) {
    std::array<UC, 9> g{};
    std::memcpy(g.data(), english[c], 9);
    EXPECT_TRUE(seen.insert(g).second) << "code " << c << " repeats an earlier glyph";
  }
  EXPECT_EQ(seen.size(), 95u);
}

// ---------------------------------------------------------------------------
// Jamo font

TEST(HanoutFont, JamoTellingGlyphs) {
  EXPECT_EQ(glyph(first[0][1]), rows10({0xE0, 0x10, 0x10, 0x10}));
  EXPECT_EQ(glyph(middle[0][1]), rows10({0x02, 0x02, 0x03, 0x02, 0x02, 0x02, 0x02}));
  EXPECT_EQ(glyph(middle[2][1]), rows10({0x02, 0x02, 0x03, 0x02, 0x02, 0x02}));
  for (int v = 0; v < 4; ++v)
    EXPECT_EQ(glyph(middle[v][9]), rows10({0, 0, 0, 0, 0x08, 0xFF})) << "variant " << v;
  EXPECT_EQ(glyph(end[0][1]), rows10({0, 0, 0, 0, 0, 0, 0, 0x3C, 0x02, 0x02}));
}

namespace {
// Rows and columns (inclusive, column 0 = bit 7) a glyph may use.
struct Region {
  int r0, r1, c0, c1;
};
void expectInside(const unsigned char (&g)[10], Region reg, const std::string& what) {
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 8; ++c)
      if (g[r] & (0x80 >> c)) {
        EXPECT_TRUE(r >= reg.r0 && r <= reg.r1 && c >= reg.c0 && c <= reg.c1)
            << what << " has a pixel at row " << r << ", column " << c;
      }
}
bool empty(const unsigned char (&g)[10]) {
  for (int r = 0; r < 10; ++r)
    if (g[r]) return false;
  return true;
}
}  // namespace

TEST(HanoutFont, JamoGlyphsStayInTheirRegions) {
  // Beside a vertical or compound vowel the initial keeps to columns 0..3:
  // column 4 is the gap before the first stroke of ㅐ ㅒ ㅔ ㅖ ㅙ ㅞ.
  const Region initial[8] = {{0, 3, 0, 3}, {0, 3, 1, 6}, {0, 3, 1, 6}, {0, 3, 0, 3},
                             {0, 3, 0, 3}, {0, 3, 0, 3}, {0, 3, 1, 6}, {0, 3, 0, 3}};
  const Region vowel[4] = {{0, 7, 0, 7}, {0, 7, 0, 7}, {0, 5, 0, 7}, {0, 5, 0, 7}};
  const Region fin[4] = {{6, 9, 1, 6}, {6, 9, 2, 7}, {6, 9, 2, 7}, {6, 9, 1, 6}};
  for (int t = 0; t < 8; ++t)
    for (int i = 0; i < 20; ++i) {
      std::string what = "first[" + std::to_string(t) + "][" + std::to_string(i) + "]";
      EXPECT_EQ(empty(first[t][i]), i == 0) << what;
      expectInside(first[t][i], initial[t], what);
    }
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 22; ++i) {
      std::string what = "middle[" + std::to_string(t) + "][" + std::to_string(i) + "]";
      EXPECT_EQ(empty(middle[t][i]), i == 0) << what;
      expectInside(middle[t][i], vowel[t], what);
    }
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 28; ++i) {
      std::string what = "end[" + std::to_string(t) + "][" + std::to_string(i) + "]";
      EXPECT_EQ(empty(end[t][i]), i == 0) << what;
      expectInside(end[t][i], fin[t], what);
    }
}

TEST(HanoutFont, VowelVariantPairsAreIdenticalAndFinalsShiftRight) {
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(glyph(middle[0][i]), glyph(middle[1][i])) << "vowel " << i;
    EXPECT_EQ(glyph(middle[2][i]), glyph(middle[3][i])) << "vowel " << i;
  }
  // Variants 1 and 2 stand under a stem in column 7, one column further right
  // than variant 0.
  for (int i = 1; i < 28; ++i) {
    Glyph10 shifted{};
    for (int r = 0; r < 10; ++r) shifted[size_t(r)] = UC(end[0][i][r] >> 1);
    EXPECT_EQ(glyph(end[1][i]), shifted) << "final " << i;
    EXPECT_EQ(glyph(end[2][i]), shifted) << "final " << i;
  }
}

namespace {
// A set pixel of `a` on or beside (up, down, left, right) a set pixel of `b`.
bool touches(const unsigned char (&a)[10], const unsigned char (&b)[10]) {
  for (int r = 0; r < 10; ++r) {
    const unsigned around = unsigned(b[r]) | unsigned(b[r]) << 1 | unsigned(b[r]) >> 1 |
                            (r > 0 ? b[r - 1] : 0u) | (r < 9 ? b[r + 1] : 0u);
    if (a[r] & around) return true;
  }
  return false;
}
}  // namespace

// The parts of a syllable stay apart by a clear pixel, so that each reads as
// a letter of its own. The exceptions are deliberate and few: ㄹ keeps four
// rows, so its last stroke meets the left stem of ㅛ (or a bar on row 4);
// ㅖ before a final has no row left for its upper tick; and the tall left
// letter of a compound final meets the bar of a compound vowel.
TEST(HanoutFont, SyllablePartsKeepAClearPixelBetweenThem) {
  const std::set<int> stemUnderRieul = {13}, barOnRow4 = {14, 15, 16, 17, 18},
                      compoundVowel = {10, 11, 12, 15, 16, 17, 20},
                      tallLeftFinal = {9, 10, 11, 12, 13, 14, 15, 18};
  int touching = 0;
  for (int l = 1; l <= 19; ++l)
    for (int v = 1; v <= 21; ++v)
      for (int t = 0; t <= 27; ++t) {
        const unsigned char(&ini)[10] = first[t ? cho_tb_yes[v] : cho_tb_no[v]][l];
        const unsigned char(&vow)[10] = middle[(l == 1 || l == 16 ? 0 : 1) + (t ? 2 : 0)][v];
        const unsigned char(&fin)[10] = end[jong_tb[v]][t];
        const bool rieul = l == 6 && (stemUnderRieul.count(v) || (t && barOnRow4.count(v)));
        const bool yeFinal = v == 8 && t;
        const bool tallFinal = compoundVowel.count(v) && tallLeftFinal.count(t);
        const bool bad = (touches(ini, vow) && !rieul && !yeFinal) || touches(ini, fin) ||
                         (touches(vow, fin) && !tallFinal);
        if (bad && ++touching <= 10)
          ADD_FAILURE() << "syllable (" << l << ", " << v << ", " << t << ") has touching parts";
      }
  EXPECT_EQ(touching, 0);
}

// The quality bar of the font: every modern syllable has a glyph of its own.
TEST(HanoutFont, AllModernSyllablesComposeToDistinctGlyphs) {
  std::set<Glyph10> seen;
  int collisions = 0;
  for (int l = 1; l <= 19; ++l)
    for (int v = 1; v <= 21; ++v)
      for (int t = 0; t <= 27; ++t) {
        Glyph10 g = expectedGlyph(l, v, t);
        if (!seen.insert(g).second && ++collisions <= 10)
          ADD_FAILURE() << "syllable (" << l << ", " << v << ", " << t << ") repeats another glyph";
      }
  EXPECT_EQ(seen.size(), 11172u);
  EXPECT_EQ(collisions, 0);
}

// ---------------------------------------------------------------------------
// Composition

TEST_F(Hanout, WorkedExamplesComposeTheNamedParts) {
  struct Case {
    int cho, jung, jong;
    Glyph10 want;
  } cases[] = {
      {2, 3, 2, orOf(orOf(glyph(first[5][1]), glyph(middle[2][1])), glyph(end[0][1]))},
      {2, 3, 1, orOf(glyph(first[0][1]), glyph(middle[0][1]))},
      {2, 20, 1, orOf(glyph(first[2][1]), glyph(middle[0][14]))},
      {20, 3, 5, orOf(orOf(glyph(first[5][19]), glyph(middle[3][1])), glyph(end[0][4]))},
  };
  for (const auto& c : cases) {
    htextxy(SC(c.cho), SC(c.jung), SC(c.jong), SC(15));
    EXPECT_EQ(hanMem(), c.want) << "fields " << c.cho << ", " << c.jung << ", " << c.jong;
  }
  EXPECT_EQ(_x, 36);
}

TEST_F(Hanout, MissingPartsAndVariantSelection) {
  // No initial (fields 0, 1, 21..31): the vowel alone, variant 0, or 2 with a final.
  for (int cho : {0, 1, 21, 31}) {
    htextxy(SC(cho), 3, 1, 15);
    EXPECT_EQ(hanMem(), glyph(middle[0][1])) << cho;
    htextxy(SC(cho), 3, 2, 15);
    EXPECT_EQ(hanMem(), orOf(glyph(middle[2][1]), glyph(end[0][1]))) << cho;
  }
  // No vowel: initial variant 0 (5 with a final), final variant 0.
  for (int jung : {0, 1, 2, 8, 9, 16, 17, 24, 25, 30, 31}) {
    htextxy(2, SC(jung), 1, 15);
    EXPECT_EQ(hanMem(), glyph(first[0][1])) << jung;
    htextxy(2, SC(jung), 2, 15);
    EXPECT_EQ(hanMem(), orOf(glyph(first[5][1]), glyph(end[0][1]))) << jung;
  }
  // No final (fields 0, 1, 18, 30, 31).
  for (int jong : {0, 1, 18, 30, 31}) {
    htextxy(2, 3, SC(jong), 15);
    EXPECT_EQ(hanMem(), orOf(glyph(first[0][1]), glyph(middle[0][1]))) << jong;
  }
  // ㄲ (index 2) takes vowel variant 1, ㅋ (16) variant 0: only 0, 1 and 16 select 0 and 2.
  htextxy(3, 3, 1, 15);
  EXPECT_EQ(hanMem(), orOf(glyph(first[0][2]), glyph(middle[1][1])));
  htextxy(17, 3, 2, 15);
  EXPECT_EQ(hanMem(), orOf(orOf(glyph(first[5][16]), glyph(middle[2][1])), glyph(end[0][1])));
  htextxy(3, 3, 2, 15);
  EXPECT_EQ(hanMem(), orOf(orOf(glyph(first[5][2]), glyph(middle[3][1])), glyph(end[0][1])));
  // All parts missing: empty glyph, nothing drawn, the cursor still moves 9.
  std::memset(pc::video(), 0, kScreenBytes);
  _x = 100;
  _y = 50;
  htextxy(0, 0, 0, 15);
  EXPECT_EQ(hanMem(), Glyph10{});
  EXPECT_EQ(_x, 109);
  EXPECT_EQ(count(0), kScreenBytes);
}

TEST_F(Hanout, OrImageOrsExactlyLensBytes) {
  char dest[6] = {1, 2, 4, 8, 16, 32};
  char src[6] = {char(0x80), 1, 1, 1, 1, 1};
  or_image(src, dest, 0);
  or_image(src, dest, -3);
  EXPECT_EQ(dest[0], 1);
  or_image(src, dest, 4);
  const char want[6] = {char(0x81), 3, 5, 9, 16, 32};
  EXPECT_EQ(std::memcmp(dest, want, 6), 0);
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(Hanout, GlyphRowsDrawSetBitsOnly) {
  char g[10] = {char(0x81), 0, char(0xFF), 0, 0, 0, 0, 0, 0, 0x01};
  std::memset(pc::video(), 7, kScreenBytes);
  put_8x10(10, 20, g, 0x1F2);  // the low 8 bits are the colour
  EXPECT_EQ(px(10, 20), 0xF2);
  EXPECT_EQ(px(17, 20), 0xF2);
  EXPECT_EQ(px(11, 20), 7);
  EXPECT_EQ(countIn(0xF2, 10, 22, 17, 22), 8);
  EXPECT_EQ(px(17, 29), 0xF2);
  EXPECT_EQ(count(0xF2), 11);

  char e[9] = {char(0xF8), 0, 0, 0, 0, 0, 0, 0, char(0x88)};
  put_5x9(0, 100, e, 9);
  EXPECT_EQ(countIn(9, 0, 100, 4, 100), 5);
  EXPECT_EQ(px(5, 100), 7);  // bits 2..0 are not drawn
  EXPECT_EQ(px(0, 108), 9);
  EXPECT_EQ(px(4, 108), 9);
  EXPECT_EQ(count(9), 7);
}

TEST_F(Hanout, MultiColourRowsStepAndWrap) {
  char full10[10], full9[9];
  std::memset(full10, char(0xFF), 10);
  std::memset(full9, char(0xF8), 9);
  put_8x10_mc(0, 0, full10, 246);
  put_8x10_mc(20, 0, full10, 250);
  put_5x9_mc(40, 0, full9, 253);
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(px(3, r), 246 + r);
    EXPECT_EQ(px(23, r), (250 + r) % 256);
  }
  for (int r = 0; r < 9; ++r) EXPECT_EQ(px(42, r), (253 + r) % 256);
}

TEST_F(Hanout, OneAsciiCharacterWithShadow) {
  draw(30, 170, 246, "A");
  EXPECT_EQ(_x, 36);
  EXPECT_EQ(_y, 170);
  const int glyphPixels = 16;  // capital A: 20 50 88 F8 88 88 88
  EXPECT_EQ(countIn(246, 30, 170, 34, 178), glyphPixels);
  EXPECT_EQ(count(246), glyphPixels);
  EXPECT_GT(countIn(253, 31, 171, 35, 179), 0);
  EXPECT_EQ(count(253), countIn(253, 31, 171, 35, 179));
  // The shadow shows only where the glyph does not cover it.
  std::vector<UC> want(kScreenBytes, 0);
  model::glyph(want.data(), 31, 171, english[65], 9, 5, 253, false);
  model::glyph(want.data(), 30, 170, english[65], 9, 5, 246, false);
  EXPECT_EQ(std::vector<UC>(pc::video(), pc::video() + kScreenBytes), want);
}

TEST_F(Hanout, ShadowIsSingleColourAndOnlyFlagOneSelectsMultiColour) {
  _MCFlag = 1;
  draw(0, 0, 246, "\x88\x61");  // 가: ㄱ rows 0..3, ㅏ rows 0..6
  EXPECT_EQ(px(0, 0), 246);
  EXPECT_EQ(px(6, 6), 252);
  EXPECT_EQ(px(7, 7), 253);  // shadow of row 6, always _BkColor
  EXPECT_EQ(px(4, 2), 253);  // shadow of ㄱ's stem, row 1
  _MCFlag = 2;
  draw(0, 20, 246, "\x88\x61");
  EXPECT_EQ(px(6, 26), 246);
  _MCFlag = 1;
  draw(0, 40, 100, "I");
  EXPECT_EQ(px(2, 41), 101);
  EXPECT_EQ(px(2, 46), 106);
}

TEST_F(Hanout, HangulCodeAdvancesNineAndItsShadowReachesRowTen) {
  draw(10, 50, 15, "\x88\x62");  // 각: the final reaches row 9, its shadow row 10
  EXPECT_EQ(_x, 19);
  EXPECT_EQ(hanMem(), orOf(orOf(glyph(first[5][1]), glyph(middle[2][1])), glyph(end[0][1])));
  EXPECT_EQ(px(17, 60), 253);
  EXPECT_EQ(countIn(15, 10, 50, 17, 59) + countIn(253, 10, 50, 18, 60), count(15) + count(253));
}

TEST_F(Hanout, StringsMixAsciiAndHangul) {
  draw(0, 0, 15, "a\xD0\x65 b");  // a, 한, space, b
  EXPECT_EQ(_x, 6 + 9 + 6 + 6);
  EXPECT_EQ(hanMem(), expectedGlyph(19, 1, 4));
  // Control codes draw nothing and advance 6; the string does not wrap lines.
  std::memset(pc::video(), 0, kScreenBytes);
  draw(5, 60, 15, "\n\t\r \x01\x1F");
  EXPECT_EQ(_x, 5 + 36);
  EXPECT_EQ(_y, 60);
  EXPECT_EQ(count(0), kScreenBytes);
  draw(7, 9, 15, "");
  EXPECT_EQ(_x, 7);
  EXPECT_EQ(_y, 9);
  EXPECT_EQ(count(0), kScreenBytes);
}

TEST_F(Hanout, LeadByteTakesTheTerminatorOrTheNextAsciiByte) {
  // 88h at the end: the terminator is its second byte, ㄱ alone in variant 0.
  char tail[4] = {'x', char(0x88), 0, 'Z'};  // 'Z' lies past the terminator
  gputs(0, 0, 15, tail);
  EXPECT_EQ(_x, 6 + 9);
  EXPECT_EQ(hanMem(), glyph(first[0][1]));
  // A lead byte followed by ASCII consumes it: 88h 'A' (41h) gives fields
  // (2, 2, 1), ㄱ alone again, and no 'A' is drawn.
  std::memset(pc::video(), 0, kScreenBytes);
  draw(0, 100, 15,
       "\x88"
       "A");
  EXPECT_EQ(_x, 9);
  EXPECT_EQ(hanMem(), glyph(first[0][1]));
  EXPECT_EQ(count(15), 6);  // ㄱ alone: E0 10 10 10
}

TEST_F(Hanout, GprintfFormatsAndCutsLongResults) {
  gprintf(0, 0, 15, "plain text");
  EXPECT_EQ(_x, 60);
  gprintf(0, 20, 15, "%d%s", 42, "ab");
  EXPECT_EQ(_x, 24);
  std::string longArg(400, 'w');
  gprintf(0, 40, 15, "%s", longArg.c_str());
  EXPECT_EQ(_x, 254 * 6);  // 254 characters and the terminator fill the buffer
}

TEST_F(Hanout, PixelsOutsideTheScreenAreDropped) {
  // Cells that leave the screen at the bottom, the top and the left edge.
  draw(310, 195, 15, "Wg\xD0\x65");
  draw(-4, -6, 15, "H\xD0\x65");
  EXPECT_GT(count(15), 0);
  _MCFlag = 1;
  gprintf(300, 198, 15, "%s", "xyz");
  htextxy(20, 3, 5, 15);
  textxy(SC(-7), 15);  // no glyph: a blank cell
  EXPECT_EQ(_x, 300 + 18 + 9 + 6);
}

// ---------------------------------------------------------------------------
// Johab decoding agrees with the C library's converter

TEST_F(Hanout, EverySyllableFromIconvDecodesToItsJamo) {
  int wrong = 0;
  for (char32_t cp = 0xAC00; cp <= 0xD7A3 && wrong < 10; ++cp) {
    const std::string bytes = iconvJohab(utf8Of(cp));
    ASSERT_EQ(bytes.size(), 2u) << std::hex << unsigned(cp);
    const UC b1 = UC(bytes[0]), b2 = UC(bytes[1]);
    const Jamo j = jamoOf(cp);
    // The field layout gputs uses.
    const int cho = (b1 >> 2) & 31, jung = (b1 & 3) * 8 + (b2 >> 5), jong = b2 & 31;
    bool ok = b1 >= 0x80 && hantable[0][cho] == j.l && hantable[1][jung] == j.v && hantable[2][jong] == j.t;
    // And gputs itself composes that syllable.
    draw(0, 0, 15, bytes);
    ok = ok && hanMem() == expectedGlyph(j.l, j.v, j.t) && _x == 9;
    if (!ok) {
      ++wrong;
      ADD_FAILURE() << "U+" << std::hex << unsigned(cp);
    }
  }
  EXPECT_EQ(wrong, 0);
}
