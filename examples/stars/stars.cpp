// stars: a small arcade game, catch the falling stars in a basket. It shows
// the three things a game needs from the PC, each in its period form:
//
// - Held keys, through a keyboard interrupt handler of the game's own. Each
//   key sends its make code through port 60h as it goes down and its break
//   code (make | 80h) as it comes up, the grey arrows after an E0h prefix.
//   The handler keeps a table of which keys are down and then chains to the
//   BIOS's handler, which still turns the presses into words for the
//   keyboard buffer (the game reads Esc from there with getch) and
//   acknowledges the interrupt. The old vector goes back before the game
//   ends. The arrows steer, the grey ones and the keypad's 4 and 6 alike.
// - The frame clock, the retrace: one _WaitVert per step. Each frame the
//   field is put together in _VBuff (the sky copied from a picture drawn
//   once, the sprites over it pixel by pixel, '.' left transparent) and
//   its rows go to the screen with _VBuffToScrP just after the retrace,
//   below the status bar, which is drawn straight into video memory only
//   when its text changes.
// - The BIOS tick for the round: 30 seconds are 546 ticks of 18.2065 Hz,
//   however many frames were drawn, and every 91 ticks (five seconds) the
//   stars fall faster and come more often. The count wraps at midnight
//   (1800B0h ticks), so the elapsed time is taken modulo a day.
//
// The score is shown in ASCII and in Hangul, as the Sino-Korean number
// words (12 is 십이, 105 is 백오) made from Johab syllables encoded at
// compile time. The mouse steers too, when it moves: the basket's centre
// goes to its column (the driver's x / 2; its cursor stays hidden, the
// basket is the pointer). Stars come from pc::rand, so every run is the
// same. The game ends on Esc, or at the round's end with the final score,
// shown until a key or for five seconds; then text mode.
#include <cstring>
#include <string>

#include <vgademo/glib.h>
#include <vgademo/hanout.h>
#include <vgademo/johab.h>
#include <vgademo/mouse.h>
#include <vgademo/palette.h>
#include <vgademo/pc.h>
#include <vgademo/run.h>

namespace {

constexpr int kTop = 16;          // rows 0..15: the status bar, in video memory
constexpr int kGround = 188;      // the first row of the ground
constexpr int kBasketW = 24, kBasketH = 8;
constexpr int kBasketY = kGround - kBasketH;
constexpr int kBasketStep = 3;    // pixels per frame while an arrow is held
constexpr int kStarSize = 8;
constexpr int kMaxStars = 8;
constexpr SL kRoundTicks = 546;   // 30 seconds of 18.2065 ticks
constexpr SL kLevelTicks = 91;    // five seconds: faster stars
constexpr SL kTicksPerDay = 0x1800B0;
constexpr int kEndFrames = 350;   // the final score: five seconds at most

// Colours 16..47 the sky, darkest at the top; the BIOS's 15 white, 14
// yellow and 8 dark grey are kept for the text.
constexpr UC kSky = 16, kGrass = 48, kWood = 49, kRim = 50, kStar = 51, kGlint = 52, kPanel = 53;

// '#' the colour of the sprite, '+' its highlight, '.' the sky behind it.
constexpr const char* kStarArt[kStarSize] = {
    "...##...", "...##...", "..####..", "########",
    ".##++##.", "..####..", ".##..##.", "##....##",
};
constexpr const char* kBasketArt[kBasketH] = {
    "++++++++++++++++++++++++", "#.#.#.#.#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#.#.#.#.#",
    "#.#.#.#.#.#.#.#.#.#.#.#.", ".######################.", "..#.#.#.#.#.#.#.#.#.#...",
    "..####################..", "...##################...",
};

constexpr auto kScoreWord = johab::encode(u8"점수 ");        // "score"
constexpr auto kDigitWords = johab::encode(u8"영일이삼사오육칠팔구");
constexpr auto kPlaceWords = johab::encode(u8"십백천");    // ten, hundred, thousand
constexpr auto kTimeUp = johab::encode(u8"시간 끝!");      // "time's up!"

// --- The keyboard: held keys from interrupt 9 --------------------------------

bool held[2][128];  // [after an E0h prefix][scan code]: down now
pc::InterruptHandler biosKeyboard;

void keyboard() {
  static bool grey = false;
  UC code = pc::inp(0x60);
  if (code == 0xE0) {
    grey = true;
  } else {
    held[grey][code & 0x7F] = !(code & 0x80);
    grey = false;
  }
  biosKeyboard();  // the BIOS makes the word and acknowledges the interrupt
}

// Left is 4Bh and Right 4Dh, grey (E0h first) or on the keypad.
bool leftHeld() { return held[1][0x4B] || held[0][0x4B]; }
bool rightHeld() { return held[1][0x4D] || held[0][0x4D]; }

// --- The score in Hangul ------------------------------------------------------

// One syllable (two Johab bytes) of a table of words.
void addSyllable(std::string& out, const char* words, int i) { out.append(words + 2 * i, 2); }

// The Sino-Korean words of 0..9999: 영, 일..구, 십, 이십삼, 백오, 천이백.
// A 1 before 십, 백 or 천 is not said.
std::string koreanNumber(int n) {
  std::string out;
  if (n <= 0) {
    addSyllable(out, kDigitWords.c_str(), 0);
    return out;
  }
  const int places[3] = {1000, 100, 10};
  for (int p = 0; p < 3; ++p) {
    int d = n / places[p] % 10;
    if (d == 0) continue;
    if (d > 1) addSyllable(out, kDigitWords.c_str(), d);
    addSyllable(out, kPlaceWords.c_str(), 2 - p);
  }
  if (n % 10) addSyllable(out, kDigitWords.c_str(), n % 10);
  return out;
}

// The bar: "SCORE n" and "점수 <words>" at the left, the seconds left at the
// right, on black.
void drawStatus(int score, int seconds) {
  _dDrawHLine(0, 0, 320 * kTop, 0);  // one run over all of the bar's rows
  _MCFlag = 0;
  _BkColor = 8;
  gprintf(4, 3, 15, "SCORE %d", score);
  std::string hangul = kScoreWord.c_str() + koreanNumber(score);
  gputs(90, 3, 14, hangul.data());
  gprintf(270, 3, 15, "TIME %2d", seconds);
}

// --- The field -----------------------------------------------------------------

UC sky[kScreenBytes];  // the field without sprites, drawn once

struct Star {
  bool falling;
  int x, y4;  // y in quarter pixels
};
Star shower[kMaxStars];  // the stars in the sky

void makePalette() {
  UC pal[kPaletteBytes];
  _GetPal(reinterpret_cast<char*>(pal));  // the BIOS colours for the text
  for (int i = 0; i < 32; ++i) {
    UC* c = pal + 3 * (kSky + i);
    c[0] = UC(i / 4), c[1] = UC(2 + i / 2), c[2] = UC(16 + i);
  }
  const UC rest[][3] = {{8, 30, 8}, {40, 24, 8}, {56, 40, 16}, {63, 56, 8}, {63, 63, 48}, {4, 4, 16}};
  std::memcpy(pal + 3 * kGrass, rest, sizeof rest);
  _SetPalC(reinterpret_cast<char*>(pal));
}

void drawSky() {
  for (int y = kTop; y < kScreenH; ++y) {
    UC c = y < kGround ? UC(kSky + (y - kTop) * 32 / (kGround - kTop)) : kGrass;
    std::memset(sky + 320 * y, c, 320);
  }
}

// A sprite's art into _VBuff, its '.' left as what is there.
void drawArt(const char* const* art, int w, int h, int x, int y, UC color, UC highlight) {
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (art[r][c] != '.') _PutPixel(SI(x + c), SI(y + r), art[r][c] == '+' ? highlight : color);
}

// Ticks since `start`, through a midnight if one came.
SL ticksSince(SL start) {
  SL t = pc::biostime(0, 0) - start;
  return t < 0 ? t + kTicksPerDay : t;
}

// The mouse's column when it has moved since the last look, else -1.
int mouseColumn(UI& lastX) {
  pc::MouseRegs r{0x03, 0, 0, 0};
  pc::int33(r);
  if (r.cx == lastX) return -1;
  lastX = r.cx;
  return r.cx / 2;
}

// Width in pixels as gputs advances: 6 per ASCII character, 9 per syllable.
int widthOf(const std::string& johabText) {
  int w = 0;
  for (std::size_t i = 0; i < johabText.size(); ++i) {
    if (UC(johabText[i]) >= 0x80) ++i, w += 9;
    else w += 6;
  }
  return w;
}

void putCentred(int y, SC color, std::string text) { gputs(SI(160 - widthOf(text) / 2), SI(y), color, text.data()); }

// The final score on a panel over the field, until a key or kEndFrames.
void showFinal(int score) {
  drawStatus(score, 0);
  for (int y = 70; y < 130; ++y) _dDrawHLine(60, SI(y), 200, kPanel);
  _BkColor = 8;
  putCentred(80, 14, kTimeUp.c_str());
  putCentred(97, 15, "FINAL SCORE " + std::to_string(score));
  putCentred(114, 14, kScoreWord.c_str() + koreanNumber(score));
  while (pc::kbhit()) pc::getch();
  for (int frame = 0; frame < kEndFrames && !pc::kbhit(); ++frame) _WaitVert();
}

}  // namespace

void stars() {
  _Init0x13();
  makePalette();
  drawSky();
  pc::MouseRegs reset{0x00, 0, 0, 0};
  pc::int33(reset);  // cursor hidden, at x 320: the basket's start
  UI mouseX = 320;

  std::memset(held, 0, sizeof held);
  biosKeyboard = pc::getvect(9);
  pc::setvect(9, keyboard);

  int basketX = (kScreenW - kBasketW) / 2, score = 0, shownScore = -1, shownSeconds = -1;
  int untilNext = 0, chirp = 0;
  for (Star& s : shower) s.falling = false;
  bool quit = false;
  SL start = pc::biostime(0, 0), elapsed = 0;
  while (!quit && (elapsed = ticksSince(start)) < kRoundTicks) {
    int level = int(elapsed / kLevelTicks);
    // Steer: the arrows step the basket, a moved mouse puts it; the field's
    // edges stop it.
    if (leftHeld()) basketX -= kBasketStep;
    if (rightHeld()) basketX += kBasketStep;
    if (int column = mouseColumn(mouseX); column >= 0) basketX = column - kBasketW / 2;
    basketX = basketX < 0 ? 0 : basketX > kScreenW - kBasketW ? kScreenW - kBasketW : basketX;

    // A new star now and then, sooner at each level.
    if (--untilNext <= 0) {
      for (Star& s : shower)
        if (!s.falling) {
          s = {true, pc::rand() % (kScreenW - kStarSize), 4 * kTop};
          break;
        }
      untilNext = 40 - 4 * level;
    }
    // Fall; caught when the star's foot reaches the basket's rim over it,
    // lost at the ground.
    for (Star& s : shower) {
      if (!s.falling) continue;
      s.y4 += 4 + level;
      int foot = s.y4 / 4 + kStarSize;
      if (foot >= kBasketY && foot < kBasketY + 4 && s.x + kStarSize > basketX && s.x < basketX + kBasketW) {
        s.falling = false;
        ++score;
        pc::sound(1200);
        chirp = 4;
      } else if (foot >= kGround) {
        s.falling = false;
      }
    }
    if (chirp > 0 && --chirp == 0) pc::nosound();

    // The picture: the sky, the stars, the basket, shown after the retrace.
    std::memcpy(_VBuff + 320 * kTop, sky + 320 * kTop, 320 * (kScreenH - kTop));
    for (const Star& s : shower)
      if (s.falling) drawArt(kStarArt, kStarSize, kStarSize, s.x, s.y4 / 4, kStar, kGlint);
    drawArt(kBasketArt, kBasketW, kBasketH, basketX, kBasketY, kWood, kRim);
    _WaitVert();
    _VBuffToScrP(kTop, kScreenH - 1);
    int seconds = int((kRoundTicks - elapsed) * 10 + 181) / 182;
    if (score != shownScore || seconds != shownSeconds) drawStatus(shownScore = score, shownSeconds = seconds);

    // The BIOS's words: Esc ends the game; the rest go, a key without a
    // character (the arrows) with the scan code that follows its 0.
    while (pc::kbhit()) {
      int c = pc::getch();
      if (c == 0) pc::getch();
      else if (c == 27) quit = true;
    }
  }
  pc::nosound();
  pc::setvect(9, biosKeyboard);
  if (!quit) showFinal(score);
  while (pc::kbhit()) pc::getch();
  _Close0x13();
}

int main(int argc, char** argv) { return vgademo::run(stars, argc, argv); }
