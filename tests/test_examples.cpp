// The example programs (examples/NAME/NAME.cpp) on the virtual PC, each
// judged by facts of what it shows: where its text and shadow land, what
// its palette stages put in the DAC, that its sprites leave no trails. Each
// runs in a folder of its own, with its data copied there or left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <vgademo/glib.h>
#include <vgademo/hanout.h>
#include <vgademo/johab.h>
#include <vgademo/palette.h>
#include "pc/front_end.h"
#include "pcx/pcx.h"
#include "support/files.h"
#include "support/recorder.h"

void hello();
void card();
void palette();
void sprites();
void stars();

namespace fs = std::filesystem;
using testing_support::Recorder;
using testing_support::TempDir;

namespace {

const fs::path kExamples = VGADEMO_SOURCE_DIR "/examples";

struct ProgramRun {
  Recorder rec;
  std::string stderrText;
  std::function<void()> atBoot;  // after power-on, before the program
};

// Plays `program` to its end (at most `maxFrames` frames) in `dir`, with a
// key at each frame of `keys`; keeps every screen.
void play(ProgramRun& run, void (*program)(), const fs::path& dir, std::initializer_list<std::uint64_t> keys,
          std::uint64_t maxFrames = 4000) {
  for (auto k : keys) ++run.rec.keysAt[k];
  run.rec.keepScreens = true;
  run.rec.stopAt = maxFrames;
  fs::path back = fs::current_path();
  fs::current_path(dir);
  pc::boot(pc::Clock::Virtual, &run.rec);
  if (run.atBoot) run.atBoot();
  ::testing::internal::CaptureStderr();
  bool ended = true;
  try {
    program();
  } catch (const testing_support::StopRun&) {
    ended = false;
  }
  run.stderrText = ::testing::internal::GetCapturedStderr();
  fs::current_path(back);
  ASSERT_TRUE(ended) << "the program did not end within " << maxFrames << " frames";
  ASSERT_FALSE(run.rec.modes.empty());
  EXPECT_EQ(run.rec.modes.back(), 3) << "back to text mode";
}

UC at(const std::vector<UC>& screen, int x, int y) { return screen[std::size_t(x + 320 * y)]; }

// Every drawn pixel lies in the box; every glyph pixel (colour in
// [glyphLo, glyphHi]) has its shadow or another glyph pixel one down and
// right. Returns the number of glyph and shadow pixels.
std::pair<int, int> checkText(const std::vector<UC>& s, int x0, int y0, int x1, int y1, UC glyphLo, UC glyphHi,
                              UC shadow) {
  int glyph = 0, shade = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      UC c = at(s, x, y);
      if (c == 0) continue;
      EXPECT_TRUE(x >= x0 && x <= x1 && y >= y0 && y <= y1) << "pixel " << int(c) << " at " << x << "," << y;
      if (c == shadow) {
        ++shade;
      } else if (c >= glyphLo && c <= glyphHi) {
        ++glyph;
        UC d = at(s, x + 1, y + 1);
        EXPECT_TRUE(d == shadow || (d >= glyphLo && d <= glyphHi)) << "no shadow below " << x << "," << y;
      } else {
        ADD_FAILURE() << "pixel " << int(c) << " at " << x << "," << y;
      }
      if (::testing::Test::HasFailure()) return {glyph, shade};
    }
  return {glyph, shade};
}

}  // namespace

TEST(Examples, HelloPrintsItsLineWithAShadowAndEndsOnAKey) {
  TempDir dir;
  ProgramRun run;
  play(run, hello, dir.path(), {20});
  ASSERT_GE(run.rec.screens.size(), 20u);
  EXPECT_LE(run.rec.frames.size(), 22u) << "the key ends it";
  // "Hello, " is 7 ASCII cells of 6 pixels, then 5 syllables of 9 and '!'.
  auto [glyph, shade] = checkText(run.rec.screens[10], 100, 95, 100 + 7 * 6 + 5 * 9 + 6, 95 + 10, 15, 15, 8);
  EXPECT_GT(glyph, 100);
  EXPECT_GT(shade, 50);
  EXPECT_EQ(at(run.rec.screens[10], 100, 95 + 1), 15) << "the H's left stem";
}

TEST(Examples, CardDrawsItsFileInMultiColourAndCyclesTheRamp) {
  TempDir dir;
  fs::copy_file(kExamples / "card/card.txt", dir.path() / "card.txt");
  ProgramRun run;
  play(run, card, dir.path(), {300});
  EXPECT_TRUE(run.stderrText.empty()) << run.stderrText;
  const auto& s = run.rec.screens[200];
  auto [glyph, shade] = checkText(s, 0, 0, 319, 199, 16, 25, 1);
  EXPECT_GT(glyph, 500);
  // Multi-colour rows: a glyph's row r is colour 16 + r, so within a text
  // line of 16 rows (from the first line's top) colour c sits on row c - 16.
  int top = -1;
  for (int y = 0; y < 200 && top < 0; ++y)
    for (int x = 0; x < 320; ++x)
      if (at(s, x, y) >= 16 && at(s, x, y) <= 25) top = y;
  ASSERT_GE(top, 0);
  for (int y = top; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (UC c = at(s, x, y); c >= 16 && c <= 25) {
        ASSERT_EQ(c - 16, (y - top) % 16) << x << "," << y;
      }
  // The ramp turns by one entry per frame once faded in.
  const auto& a = run.rec.frames[150].dac;
  const auto& b = run.rec.frames[151].dac;
  for (int r = 0; r < 10; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(b[3 * (16 + r) + k], a[3 * (16 + (r + 1) % 10) + k]) << r;
  EXPECT_EQ(run.rec.frames.back().dac[3 * 16], 0) << "faded out at the end";
}

TEST(Examples, CardReportsABadFileAndDrawsNoCardText) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no card.txt at all
    const char* message;
  } cases[] = {
      {"missing", nullptr, "card: card.txt not found in the current directory\n"},
      {"hanja", "\xEA\xB0\x80 \xE6\xBC\xA2", "card: card.txt: U+6F22 at byte 4 has no Johab code\n"},
      {"invalid", "ab\xFF", "card: card.txt: invalid UTF-8 at byte 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.text) testing_support::writeFile(dir.file("card.txt"), {c.text, c.text + std::strlen(c.text)});
    ProgramRun run;
    play(run, card, dir.path(), {30});
    EXPECT_EQ(run.stderrText, c.message);
    // The message, in the BIOS colours 12 and 15 with shadow 8, nothing else.
    const auto& s = run.rec.screens[20];
    for (int i = 0; i < kScreenBytes; ++i) ASSERT_TRUE(s[i] == 0 || s[i] == 8 || s[i] == 12 || s[i] == 15) << i;
    EXPECT_GT(std::count(s.begin(), s.end(), UC(15)), 100);
  }
}

TEST(Examples, PaletteWorkshopStagesPutEachFilterInTheDac) {
  TempDir dir;
  fs::copy_file(kExamples / "palette/workshop.pcx", dir.path() / "workshop.pcx");
  std::vector<UC> picture(kScreenBytes);
  UC pal[kPaletteBytes];
  ASSERT_EQ(LoadPcxToBuffer(const_cast<char*>((kExamples / "palette/workshop.pcx").c_str()), picture.data(), pal), 1);
  ProgramRun run;
  // Fade-in 101 frames, then a key per stage.
  play(run, palette, dir.path(), {150, 200, 250, 300, 350, 400});
  EXPECT_TRUE(run.stderrText.empty()) << run.stderrText;
  EXPECT_EQ(run.rec.screens[140], picture) << "the picture as loaded";
  auto dacAt = [&](std::size_t f) { return std::vector<UC>(run.rec.frames[f].dac.begin(), run.rec.frames[f].dac.end()); };
  EXPECT_EQ(dacAt(140), std::vector<UC>(pal, pal + kPaletteBytes));
  // Grey on the wheel only: r = g = b in 0..191, the grey ramp as it was.
  std::vector<UC> grey = dacAt(180);
  for (int i = 0; i < 192; ++i) EXPECT_TRUE(grey[3 * i] == grey[3 * i + 1] && grey[3 * i] == grey[3 * i + 2]) << i;
  EXPECT_NE(grey[0], 0);
  EXPECT_TRUE(std::equal(grey.begin() + 3 * 192, grey.end(), pal + 3 * 192));
  std::vector<UC> nega = dacAt(230), red = dacAt(280);
  for (int k = 0; k < kPaletteBytes; ++k) {
    EXPECT_EQ(nega[k], 63 - pal[k]) << k;
    EXPECT_EQ(red[k], k % 3 == 0 ? std::min(63, pal[k] + 24) : pal[k]) << k;
  }
  // Nearest colours: 27 entries of 0/31/63, the picture remapped to them.
  std::vector<UC> cube = dacAt(330);
  const auto& remapped = run.rec.screens[330];
  for (int i = 0; i < kScreenBytes; i += 97) {
    ASSERT_LT(remapped[i], 27);
    for (int k = 0; k < 3; ++k)
      EXPECT_LE(std::abs(int(cube[3 * remapped[i] + k]) - int(pal[3 * picture[i] + k])), 16) << i;
  }
  // Rotation: each frame's wheel is the previous one turned by one entry.
  std::vector<UC> r0 = dacAt(370), r1 = dacAt(371);
  for (int i = 0; i < 192; ++i) EXPECT_EQ(r1[3 * i], r0[3 * ((i + 1) % 192)]) << i;
  EXPECT_EQ(run.rec.screens[370], picture) << "the picture is back after the remap";
  std::vector<UC> last = dacAt(run.rec.frames.size() - 1);
  EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](UC v) { return v == 0; })) << "faded to black";
}

TEST(Examples, PaletteWorkshopReportsAMissingOrBrokenPicture) {
  struct Case {
    const char* name;
    std::size_t keep;  // bytes of the shipped picture to write; 0: no file
    const char* message;
  } cases[] = {
      {"missing", 0, "palette: workshop.pcx not found in the current directory\n"},
      {"headerOnly", 100, "palette: workshop.pcx is not a 256-colour 320 x 200 PCX picture\n"},
      {"noPaletteMarker", 5000, "palette: workshop.pcx is not a 256-colour 320 x 200 PCX picture\n"},
  };
  auto shipped = testing_support::readFile((kExamples / "palette/workshop.pcx").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.keep) testing_support::writeFile(dir.file("workshop.pcx"), {shipped.begin(), shipped.begin() + long(c.keep)});
    ProgramRun run;
    play(run, palette, dir.path(), {30});
    EXPECT_EQ(run.stderrText, c.message);
    const auto& s = run.rec.screens[20];
    for (int i = 0; i < kScreenBytes; ++i) ASSERT_TRUE(s[i] == 0 || s[i] == 8 || s[i] == 15) << i;
  }
}

TEST(Examples, WorkshopPictureIsWhatItsGeneratorMakes) {
  TempDir dir;
  std::string cmd = std::string(VGADEMO_BIN_DIR "/gen-workshop-picture ") + dir.file("w.pcx");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(testing_support::readFile(dir.file("w.pcx")),
            testing_support::readFile((kExamples / "palette/workshop.pcx").string()));
}

TEST(Examples, SpritesMoveOverTheBackgroundWithoutTrails) {
  TempDir dir;
  ProgramRun run;
  play(run, sprites, dir.path(), {400});
  ASSERT_GE(run.rec.screens.size(), 400u);
  // The art of one ball: count its non-sky pixels from the first frame.
  const auto& first = run.rec.screens[2];
  std::array<long, 8> firstCount{};
  for (UC c : first) ++firstCount[c < 8 ? c : 0];
  for (int b = 3; b <= 7; ++b) EXPECT_GT(firstCount[b], 100) << "ball colour " << b;
  for (std::size_t f = 2; f < 400; ++f) {
    const auto& s = run.rec.screens[f];
    std::array<long, 8> count{};
    for (int i = 0; i < kScreenBytes; ++i) {
      UC c = s[i];
      ASSERT_TRUE((c >= 1 && c <= 7) || c == 15) << "frame " << f << " pixel " << i << " is " << int(c);
      ++count[c == 15 ? 0 : c];
      if (i >= 320 * 170) {
        ASSERT_TRUE(c == 2 || (i < 320 * 171 && c == 15)) << "frame " << f << " ground at " << i;
      }
    }
    // A ball may hide behind another, never leave a copy behind.
    for (int b = 3; b <= 7; ++b) ASSERT_LE(count[b], firstCount[b]) << "frame " << f << " ball colour " << b;
  }
  EXPECT_NE(run.rec.screens[100], run.rec.screens[101]) << "the balls move every frame";
}

namespace {

// What the stars game shows where: the basket's rim (colour 50) is the top
// row of the basket, 24 pixels wide at row 180; a star is colour 51; the
// final score's panel (colour 53) covers 60..259 x 70..129.
constexpr int kRimRow = 180, kBasketW = 24;
constexpr UC kRim = 50, kStar = 51, kPanel = 53;

int basketX(const std::vector<UC>& s) {
  for (int x = 0; x < 320; ++x)
    if (at(s, x, kRimRow) == kRim) return x;
  return -1;
}

// Key events for the stars game: at the hand-over of frame `frame`, scan
// code `scan` (grey with `extended`) goes down or up.
struct KeyEvent {
  std::uint64_t frame;
  int scan;
  bool extended, down;
};

void scriptKeys(ProgramRun& run, std::vector<KeyEvent> events) {
  run.rec.onFrame = [events = std::move(events)](const pc::Frame& f) {
    for (const KeyEvent& e : events)
      if (e.frame == f.number) e.down ? void(pc::keyMake(e.scan, e.extended)) : pc::keyBreak(e.scan, e.extended);
  };
}

// The screen of a fresh PC with only the status bar's score drawn in it, as
// the game lays it out: "SCORE n" at (4, 3) in white, `hangul` (UTF-8) at
// (90, 3) in yellow, over a dark grey shadow. Rows 0..15, columns 0..179.
std::vector<UC> scoreBar(int n, const char* hangul) {
  pc::boot(pc::Clock::Virtual);
  _Init0x13();
  _MCFlag = 0;
  _BkColor = 8;
  gprintf(4, 3, 15, "SCORE %d", n);
  johab::Result j = johab::fromUtf8(hangul);
  EXPECT_TRUE(j.ok()) << hangul;
  gputs(90, 3, 14, j.bytes.data());
  std::vector<UC> bar;
  for (int y = 0; y < 16; ++y) bar.insert(bar.end(), pc::video() + 320 * y, pc::video() + 320 * y + 180);
  _Close0x13();
  return bar;
}

std::vector<UC> barOf(const std::vector<UC>& s) {
  std::vector<UC> bar;
  for (int y = 0; y < 16; ++y) bar.insert(bar.end(), s.begin() + 320 * y, s.begin() + 320 * y + 180);
  return bar;
}

// The Sino-Korean words of 0..99, as a reader says them.
std::string korean(int n) {
  const char* digits[] = {"영", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"};
  if (n == 0) return digits[0];
  std::string out;
  if (n >= 10) out += std::string(n >= 20 ? digits[n / 10] : "") + "십";
  if (n % 10) out += digits[n % 10];
  return out;
}

}  // namespace

TEST(Examples, StarsBasketFollowsHeldArrowsStopsAtTheEdgesAndEscEnds) {
  struct Case {
    const char* name;
    bool extended;  // the grey arrows, or the keypad's 4 and 6
  } cases[] = {{"greyArrows", true}, {"keypad", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ProgramRun run;
    pc::InterruptHandler bios = nullptr;
    run.atBoot = [&bios] { bios = pc::getvect(9); };
    scriptKeys(run, {{20, 0x4B, c.extended, true},     // Left held 100 frames
                     {120, 0x4B, c.extended, false},
                     {150, 0x4D, c.extended, true},    // Right held 20 frames
                     {170, 0x4D, c.extended, false},
                     {250, 0x4D, c.extended, true},    // Right held to the edge
                     {400, 0x4D, c.extended, false},
                     {450, 0x01, false, true}});       // Esc
    play(run, stars, dir.path(), {});
    const auto& s = run.rec.screens;
    ASSERT_GE(s.size(), 450u);
    EXPECT_LE(s.size(), 455u) << "Esc ends the game at once";
    EXPECT_EQ(pc::getvect(9), bios) << "the BIOS's keyboard handler is back";
    EXPECT_EQ(basketX(s[20]), 148) << "the basket starts in the middle";
    // 3 pixels a frame while held, none once the field's edge is reached.
    int moving = 0;
    for (std::size_t f = 21; f < 120; ++f) {
      int a = basketX(s[f]), b = basketX(s[f + 1]);
      ASSERT_TRUE(b == std::max(a - 3, 0) || (b == a && moving == 0)) << "frame " << f << ": " << a << " -> " << b;
      if (b < a) ++moving;
    }
    EXPECT_EQ(moving, (148 + 2) / 3) << "it moved until the edge";
    EXPECT_EQ(basketX(s[119]), 0);
    int back = basketX(s[175]);
    EXPECT_GE(back, 3 * 18);
    EXPECT_LE(back, 3 * 21);
    EXPECT_EQ(basketX(s[240]), back) << "released, it stays";
    EXPECT_EQ(basketX(s[440]), 320 - kBasketW) << "the right edge stops it";
  }
}

TEST(Examples, StarsCaughtRaiseTheScoreDrawnInAsciiAndHangul) {
  // A player that moves the basket under the lowest star, against one that
  // never moves; the score read from the bar by its pictures for 0..99.
  std::vector<std::vector<UC>> bars;
  for (int n = 0; n < 100; ++n) bars.push_back(scoreBar(n, ("점수 " + korean(n)).c_str()));
  auto scoreOf = [&bars](const std::vector<UC>& screen) {
    auto it = std::find(bars.begin(), bars.end(), barOf(screen));
    return it == bars.end() ? -1 : int(it - bars.begin());
  };
  auto finalScore = [&](bool steer) {
    TempDir dir;
    ProgramRun run;
    int holding = 0;  // 0 none, else the scan code held
    if (steer)
      run.rec.onFrame = [&holding](const pc::Frame& f) {
        std::vector<UC> s(f.video, f.video + kScreenBytes);
        int starX = -1, lowest = -1;
        for (int y = 16; y < kRimRow; ++y)
          for (int x = 0; x < 320; ++x)
            if (at(s, x, y) == kStar && y > lowest) lowest = y, starX = x;
        int centre = basketX(s) + kBasketW / 2;
        int want = starX < 0 || std::abs(starX - centre) < 4 ? 0 : starX < centre ? 0x4B : 0x4D;
        if (want == holding) return;
        if (holding) pc::keyBreak(holding, true);
        if (want) pc::keyMake(want, true);
        holding = want;
      };
    play(run, stars, dir.path(), {});
    const auto& s = run.rec.screens;
    int last = 0;
    for (std::size_t f = 10; f < 2100; ++f) {
      int n = scoreOf(s[f]);
      EXPECT_TRUE(n == last || n == last + 1) << "frame " << f << ": " << last << " -> " << n;
      if (n < 0) break;
      last = n;
    }
    return last;
  };
  int idle = finalScore(false), steered = finalScore(true);
  EXPECT_GT(steered, idle + 10) << "catching counts";
  EXPECT_GE(steered, 20) << "the Hangul tens are read";
}

TEST(Examples, StarsRoundLastsItsTicksThroughMidnight) {
  // 546 ticks of 18.2065 Hz are 2101.8 frames; a round that runs through
  // midnight, where the count starts again at 0, lasts as long.
  std::vector<std::size_t> ends;
  for (SL startTick : {SL(0), SL(0x1800B0 - 200)}) {
    SCOPED_TRACE(startTick);
    TempDir dir;
    ProgramRun run;
    run.atBoot = [startTick] { pc::biostime(1, startTick); };
    play(run, stars, dir.path(), {2300});
    const auto& s = run.rec.screens;
    std::size_t panel = 0;
    while (panel < s.size() && at(s[panel], 60, 70) != kPanel) ++panel;
    ASSERT_LT(panel, s.size()) << "the final score is shown";
    EXPECT_GE(panel, 2100u);
    EXPECT_LE(panel, 2104u);
    EXPECT_LE(s.size(), 2302u) << "a key ends the final score";
    ends.push_back(panel);
  }
  EXPECT_EQ(ends[0], ends[1]);
}

TEST(Examples, StarsBasketGoesWhereTheMouseMoves) {
  // The basket's centre to the pointer's column, inside the field; an arrow
  // then steps it from there.
  struct Move {
    std::uint64_t frame;
    int column;  // of the host's pointer
    int basket;  // the basket's left edge it gives
  } moves[] = {{30, 100, 88}, {60, 5, 0}, {90, 400, 320 - kBasketW}, {120, 160, 148}};
  TempDir dir;
  ProgramRun run;
  run.rec.onFrame = [&moves](const pc::Frame& f) {
    for (const Move& m : moves)
      if (m.frame == f.number) pc::mouseMoveTo(m.column, 100);
    if (f.number == 150) pc::keyMake(0x4B, true);
    if (f.number == 160) pc::keyBreak(0x4B, true);
    if (f.number == 200) pc::keyMake(0x01);
  };
  play(run, stars, dir.path(), {});
  const auto& s = run.rec.screens;
  ASSERT_GE(s.size(), 200u);
  for (const Move& m : moves) EXPECT_EQ(basketX(s[m.frame + 5]), m.basket) << "pointer at column " << m.column;
  EXPECT_EQ(basketX(s[180]), 148 - 3 * 10) << "held Left for ten frames";
}
