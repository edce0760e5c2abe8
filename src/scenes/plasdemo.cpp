// PLASDEMO: the plasma scene with its scrolling message.
//
// The plasma is drawn once, invisibly, while the DAC is black; everything
// that moves afterwards is palette: colours 1..239 cycle one place per frame
// and 240..255 hold the text colours, which the cycling leaves alone.
#include "scenes/plasdemo.h"

#include <algorithm>
#include <array>

#include <vgademo/drawplas.h>
#include <vgademo/rotplas.h>
#include <vgademo/glib.h>
#include <vgademo/public.h>
#include <vgademo/palette.h>
#include <vgademo/pc.h>
#include "scenes/plasdemo_internal.h"
#include <vgademo/hanout.h>
#include <vgademo/johab.h>

namespace {

// The plasma colours: a closed ramp green-cyan, cyan, blue, magenta, yellow
// and back, brightest component 59. Each run starts where the previous one
// ended, so entries 16/17, 76/77 and 195/196 repeat, and 239 leads smoothly
// into 1 when the palette cycles.
constexpr std::array<UC, kPaletteBytes> makePlasmaPlt() {
  std::array<UC, kPaletteBytes> p{};
  for (int k = 1; k <= 239; ++k) {
    int r, g, b;
    if (k <= 16) r = 16 - k, g = 59, b = 43 + k;
    else if (k <= 76) r = 0, g = 76 - k, b = 59;
    else if (k <= 136) r = k - 77, g = 0, b = 59;
    else if (k <= 195) r = 59, g = k - 136, b = 195 - k;
    else r = 255 - k, g = 59, b = k - 196;
    p[3 * k] = UC(r), p[3 * k + 1] = UC(g), p[3 * k + 2] = UC(b);
  }
  return p;
}

constexpr std::array<UC, kPaletteBytes> kPlasmaRamp = makePlasmaPlt();

constexpr bool sameEntry(int a, int b) {
  for (int c = 0; c < 3; ++c)
    if (kPlasmaRamp[3 * a + c] != kPlasmaRamp[3 * b + c]) return false;
  return true;
}
static_assert(kPlasmaRamp[3 * 1] == 15 && kPlasmaRamp[3 * 1 + 1] == 59 && kPlasmaRamp[3 * 1 + 2] == 44);
static_assert(kPlasmaRamp[3 * 239] == 16 && kPlasmaRamp[3 * 239 + 1] == 59 && kPlasmaRamp[3 * 239 + 2] == 43);
static_assert(sameEntry(16, 17) && sameEntry(76, 77) && sameEntry(195, 196));

// The message, one line in view at a time, drawn at column 30 in the 5 x 9
// and 8 x 10 fonts: an ASCII character advances 6 pixels and a syllable 9,
// and every line stays within 195 pixels so that it ends before column 225.
// The lines are gprintf formats, so none holds a '%'.
constexpr auto kLine00 = johab::encode(u8"");
constexpr auto kLine01 = johab::encode(u8"안녕하세요, 여러분! 반갑습니다.");
constexpr auto kLine02 = johab::encode(u8"지금 보시는 것은 플라즈마입니다.");
constexpr auto kLine03 = johab::encode(u8"색이 한 칸씩 돌며 흘러갑니다...");
constexpr auto kLine04 = johab::encode(u8"*~~*");
constexpr auto kLine05 = johab::encode(u8"그림은 중간점을 나누어 가며 그립니다.");
constexpr auto kLine06 = johab::encode(u8"팔레트만 돌리니 화면은 그대로예요.");
constexpr auto kLine07 = johab::encode(u8"아무 키나 누르면 다음 장면으로!");
constexpr auto kLine08 = johab::encode(u8"*~~*");
constexpr auto kLine09 = johab::encode(u8"다음은 물방울이 떨어지는 그림입니다.");
constexpr auto kLine10 = johab::encode(u8"한 줄씩 위에서부터 채워집니다.");
constexpr auto kLine11 = johab::encode(u8"그 다음엔 그림이 물결처럼 출렁여요.");
constexpr auto kLine12 = johab::encode(u8"마지막은 뜨겁게 타오르는 불꽃이죠!");
constexpr auto kLine13 = johab::encode(u8"모든 그림은 한 화소씩 계산합니다.");
constexpr auto kLine14 = johab::encode(u8"타이머 없이 화면 귀선만 기다려요.");
constexpr auto kLine15 = johab::encode(u8"글자도 조합형 한글로 직접 찍었어요.");
constexpr auto kLine16 = johab::encode(u8"초성, 중성, 종성을 모아 씁니다.");
constexpr auto kLine17 = johab::encode(u8"끝까지 봐 주셔서 정말 고맙습니다.");
constexpr auto kLine18 = johab::encode(u8"만든 사람들에게도 박수를 보내 주세요!");
constexpr auto kLine19 = johab::encode(u8"그럼 다음 데모에서 또 만나요!");
constexpr auto kLine20 = johab::encode(u8"- 안녕 -");
constexpr auto kLine21 = johab::encode(u8"");
constexpr auto kLine22 = johab::encode(u8"------------- 다음에 -------------");

// Palette pointers go to the DAC routines as char*, as they take them.
char* asChars(UC* pal) { return reinterpret_cast<char*>(pal); }

void clearRows(int from, int to) {
  for (int row = from; row <= to; ++row) _dDrawHLine(0, SI(row), 300, 0);
}

void cyclePalette() {
  RotatePlasma(_Palette);
  _SetPalC(asChars(_Palette));
}

// Moves line Count up out of the text band and the next line up into it,
// one row per sub-step and three frames per row. The clears around the
// band leave only rows 171..181 visible.
void scrollMessage(SI& Count) {
  const char* a = para[Count];
  const char* b = para[(Count + 1) % 23];
  for (int k = 0; k <= 10; ++k) {
    clearRows(160, 184);
    gprintf(30, SI(170 - k), SC(-10), "%s", a);
    clearRows(160, 170);
    gprintf(30, SI(181 - k), SC(-10), "%s", b);
    clearRows(182, 192);
    for (int n = 0; n < 3; ++n) cyclePalette();
  }
  Count = SI(Count + 1);
  if (Count > 22) Count = 0;
}

}  // namespace

// The scene changes the plasma palette in place, so it is a plain array,
// loaded from the table before the program runs.
UC _PlasmaPlt[kPaletteBytes];
void plasdemo::reset() { std::copy(kPlasmaRamp.begin(), kPlasmaRamp.end(), _PlasmaPlt); }
namespace {
[[maybe_unused]] const bool kPlasmaPltLoaded = (plasdemo::reset(), true);
}

// Entries 240..255 during the scene: the text colours (246 white, 253 the
// shadow grey) among the standard dark colours and a grey ramp.
const UC _NullPlt[48] = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 63, 63, 63, 57, 57, 57,
    52, 52, 52, 45, 45, 45, 39, 39, 39, 34, 34, 34, 28, 28, 28, 22, 22, 22, 16, 16, 16, 4,  4,  4,
};

const char* const para[23] = {
    kLine00.c_str(), kLine01.c_str(), kLine02.c_str(), kLine03.c_str(), kLine04.c_str(),
    kLine05.c_str(), kLine06.c_str(), kLine07.c_str(), kLine08.c_str(), kLine09.c_str(),
    kLine10.c_str(), kLine11.c_str(), kLine12.c_str(), kLine13.c_str(), kLine14.c_str(),
    kLine15.c_str(), kLine16.c_str(), kLine17.c_str(), kLine18.c_str(), kLine19.c_str(),
    kLine20.c_str(), kLine21.c_str(), kLine22.c_str(),
};

void openPlasma(SI x, SI y, SI xs, SI ys) {
  UC* vaddr = pc::video();
  SetZeroPlt();
  _MemCpy(_PlasmaPlt + 720, const_cast<UC*>(_NullPlt), 48);
  DrawPlasma(x, y, SI(x + xs - 1), SI(y + ys - 1), 239, vaddr);
}

// The period pair of openPlasma; the scene holds nothing to release.
void closePlasma() {}

void plasmaDemo() {
  SL count = 0;
  SI Count = 0;
  openPlasma(20, 20, 280, 140);
  gprintf(30, 170, SC(-10), "%s", para[0]);
  _MemSet(_TmpPlt, 0, kPaletteBytes);
  // The mix shown in a frame is taken before that frame's rotation.
  for (SI i = 0; i <= 100; ++i) {
    makeHalfPalette(_PlasmaPlt, _TmpPlt, _Palette, i);
    RotatePlasma(_PlasmaPlt);
    _SetPalC(asChars(_Palette));
  }
  // From here the work palette, the full mix of the last step, cycles on.
  while (!pc::kbhit()) {
    if (count % 200 == 199) scrollMessage(Count);
    count = count + 1;
    cyclePalette();
  }
  closePlasma();
  _MemSet(_TmpPlt, 0, kPaletteBytes);
  _MemCpy(_PlasmaPlt, _Palette, kPaletteBytes);
  for (SI i = 0; i <= 100; ++i) {
    makeHalfPalette(_TmpPlt, _PlasmaPlt, _Palette, i);
    RotatePlasma(_PlasmaPlt);
    _SetPalC(asChars(_Palette));
  }
  // The key that ended the scene stays waiting.
  _dFillScr(0);
  _FillScr(0);
}
