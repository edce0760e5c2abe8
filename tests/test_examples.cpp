// The example programs (examples/NAME/NAME.cpp) on the virtual PC, each
// judged by facts of what it shows: where its text and shadow land, what
// its palette stages put in the DAC, that its sprites leave no trails. Each
// runs in a folder of its own, with its data copied there or left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <vgademo/palette.h>
#include "pc/front_end.h"
#include "pcx/pcx.h"
#include "support/files.h"
#include "support/recorder.h"

void hello();
void card();
void palette();
void sprites();

namespace fs = std::filesystem;
using testing_support::Recorder;
using testing_support::TempDir;

namespace {

const fs::path kExamples = VGADEMO_SOURCE_DIR "/examples";

struct ProgramRun {
  Recorder rec;
  std::string stderrText;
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
