// gen-font-sheet PATH: draws the ASCII font and a spread of Hangul syllables
// with the text routines on the emulated PC and writes them, four times
// enlarged, as one PNG for looking the fonts over.
#include <cstdio>
#include <string>
#include <vector>

#include "host/capture/png_writer.h"
#include "pc/front_end.h"
#include <vgademo/hanout.h>
#include <vgademo/johab.h>

namespace {

constexpr int kLineH = 12;
constexpr int kScale = 4;
constexpr UC kInk = 15, kNote = 7, kShadow = 8;

// Sentences and words that use the common and the rare shapes.
constexpr auto kText1 = johab::encode(u8"안녕하세요, 여러분! 대한민국 만세.");
constexpr auto kText2 = johab::encode(u8"다람쥐 헌 쳇바퀴에 타고파");
constexpr auto kText3 = johab::encode(u8"키스의 고유조건은 입술끼리 만나야");
constexpr auto kText4 = johab::encode(u8"하고 특별한 기술은 필요치 않다.");
constexpr auto kText5 = johab::encode(u8"닭 읽다 넓은 삶 앉아 많이 없다");
constexpr auto kText6 = johab::encode(u8"싫어 값 몫 핥다 읊다 곬 괜찮아");
constexpr auto kText7 = johab::encode(u8"좋은 날씨 꽃 밭 부엌 흙 빛 뒤 쉬워");
constexpr auto kText8 = johab::encode(u8"왜 외워 웨딩 의사 귀 과자 궤도 뭘");
// Pairs that a small font easily runs together.
constexpr auto kText9 = johab::encode(u8"음 을 읍 응 림 립 즈 조 그 고 것 었 로 르");
constexpr auto kText10 = johab::encode(u8"계 게 깨 떼 빼 꽤 꿰 하 히 초 호 흙 없 값");

struct Sheet {
  std::vector<UC> pixels;  // 320 wide
  int y = 0;

  // Draws one line on the cleared screen and copies it below the others.
  void line(const std::string& s, UC color = kInk, SC shadow = 0, SC mc = 0) {
    pc::int10(0x13);
    _BkColor = shadow;
    _MCFlag = mc;
    gputs(4, 1, SC(color), const_cast<char*>(s.c_str()));
    const UC* v = pc::video();
    pixels.insert(pixels.end(), v, v + 320 * kLineH);
    y += kLineH;
  }
  void gap() { pixels.insert(pixels.end(), 320 * 4, UC(0)); }
};

std::string syllable(int l, int v, int t) {  // Unicode jamo numbers
  unsigned code = johab::syllableCode(char32_t(0xAC00 + (l * 21 + v) * 28 + t));
  return {char(code >> 8), char(code & 0xFF)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen-font-sheet OUT.png\n");
    return 2;
  }
  pc::boot(pc::Clock::Virtual);
  Sheet sh;

  for (int row = 0; row < 3; ++row) {
    std::string s;
    for (int c = 32 + 32 * row; c < 64 + 32 * row; ++c) s += char(c);
    sh.line(s);
  }
  sh.line("The quick brown fox jumps over the lazy dog.");
  sh.line("PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! 0O 1lI");
  sh.line("f(x) = [a+b]*{c-d}/e; \"g_j,p|q~y\" @ 50% & #3 <=>?");
  sh.gap();

  // Every initial before every vowel, without a final and with ㄴ, ㅇ or ㄹ.
  const int finals[] = {0, 4, 21, 8};
  for (int t : finals) {
    for (int l = 0; l < 19; ++l) {
      std::string s;
      for (int v = 0; v < 21; ++v) s += syllable(l, v, t);
      sh.line(s);
    }
    sh.gap();
  }
  // Every final after a spread of vowels and initials.
  const int vowels[] = {0, 4, 8, 13, 18, 20, 1, 9, 14, 11, 19};
  const int leads[] = {11, 0, 18, 3, 12, 7, 15, 5, 9, 14, 6};
  for (int i = 0; i < 11; ++i) {
    std::string s;
    for (int t = 1; t < 28; ++t) s += syllable(leads[i], vowels[i], t);
    sh.line(s);
  }
  sh.gap();
  for (const char* t : {kText1.c_str(), kText2.c_str(), kText3.c_str(), kText4.c_str(), kText5.c_str(),
                        kText6.c_str(), kText7.c_str(), kText8.c_str(), kText9.c_str(), kText10.c_str()})
    sh.line(t);
  sh.gap();
  // As the demo shows them: with a shadow, and with the colour stepping.
  sh.line(kText1.c_str(), kInk, SC(kShadow));
  sh.line(kText2.c_str(), 32, SC(kShadow), 1);
  sh.line("Shadow and colour steps: 0123456789", 40, SC(kNote), 1);

  const int h = int(sh.pixels.size() / 320);
  std::vector<UC> big(size_t(320 * kScale) * size_t(h * kScale));
  for (int y = 0; y < h * kScale; ++y)
    for (int x = 0; x < 320 * kScale; ++x)
      big[size_t(y) * 320 * kScale + size_t(x)] = sh.pixels[size_t(y / kScale) * 320 + size_t(x / kScale)];
  std::string err = host::writeIndexedPng(argv[1], big.data(), 320 * kScale, h * kScale, pc::dac());
  if (!err.empty()) {
    std::fprintf(stderr, "gen-font-sheet: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
