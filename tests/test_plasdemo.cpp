// PLASDEMO: the plasma scene's data, and the scene itself played on the
// virtual PC with scripted keys, checked frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <vgademo/drawplas.h>
#include <vgademo/glib.h>
#include "host/script/crc32.h"
#include <vgademo/palette.h>
#include "pc/front_end.h"
#include "scenes/plasdemo.h"
#include "scenes/plasdemo_internal.h"
#include "shell/null.h"
#include "support/recorder.h"
#include <vgademo/hanout.h>

using testing_support::Recorder;
using testing_support::StopRun;

namespace {

using Pal = std::array<UC, kPaletteBytes>;

// The plasma ramp by its rule: over entries first..last each component is
// c0 + dc * k.
struct Run {
  int first, last;
  int r0, dr, g0, dg, b0, db;
};
constexpr Run kRuns[] = {
    {1, 16, 16, -1, 59, 0, 43, 1},      // green-cyan to cyan
    {17, 76, 0, 0, 76, -1, 59, 0},      // cyan to blue
    {77, 136, -77, 1, 0, 0, 59, 0},     // blue to magenta
    {137, 195, 59, 0, -136, 1, 195, -1},  // magenta to yellow
    {196, 239, 255, -1, 59, 0, -196, 1},  // yellow to green-cyan
};

Pal rampByRule() {
  Pal p{};
  for (const Run& run : kRuns)
    for (int k = run.first; k <= run.last; ++k) {
      p[3 * k] = UC(run.r0 + run.dr * k);
      p[3 * k + 1] = UC(run.g0 + run.dg * k);
      p[3 * k + 2] = UC(run.b0 + run.db * k);
    }
  return p;
}

// The scene's colours after n rotations: entry k shows ramp entry k + n,
// counted round 1..239; the text colours stay; 0 is black.
Pal colours(long n) {
  static const Pal ramp = rampByRule();
  Pal p{};
  for (int k = 1; k <= 239; ++k)
    for (int c = 0; c < 3; ++c) p[3 * k + c] = ramp[3 * ((k - 1 + n) % 239 + 1) + c];
  for (int k = 240; k <= 255; ++k)
    for (int c = 0; c < 3; ++c) p[3 * k + c] = _NullPlt[3 * (k - 240) + c];
  return p;
}

Pal scaled(Pal p, int percent) {
  for (UC& v : p) v = UC(v * percent / 100);
  return p;
}

std::string firstDifference(const Pal& want, const UC* got) {
  for (int i = 0; i < kPaletteBytes; ++i)
    if (want[i] != got[i])
      return "entry " + std::to_string(i / 3) + " component " + std::to_string(i % 3) + ": want " +
             std::to_string(want[i]) + ", got " + std::to_string(got[i]);
  return {};
}

// The screen with nothing but the scene's plasma.
std::vector<UC> plasmaOnly() {
  std::vector<UC> img(kScreenBytes, 0);
  DrawPlasma(20, 20, 299, 159, 239, img.data());
  return img;
}

constexpr int kBandTop = 160, kBandRows = 33;  // rows 160..192
std::uint32_t bandCrc(const UC* screen) { return host::crc32(screen + 320 * kBandTop, 320 * kBandRows); }

// Frame numbers on the virtual PC. Frame 0 is handed over while the black
// palette waits for the first retrace; every later frame of the scene
// carries one palette load: the black one (frame 1), the fade-in (2..102),
// the main loop (from 103) and the fade-out. A scroll starts in the main
// loop's pass 199 + 200n and takes 33 frames of its own, so the cycle is
// 233 frames and scroll s (from 1) draws its first sub-step for frame
// 68 + 233 s.
constexpr long kFirstLoopFrame = 103;
long scrollStart(long s) { return 68 + 233 * s; }

class PlasmaScene : public ::testing::Test {
 protected:
  Recorder rec;
  bool stopped = false;
  std::function<void()> beforeScene;

  void SetUp() override {
    rec.stopAt = 20000;  // a scene that never ends fails instead of hanging
  }
  void TearDown() override {
    if (pc::mode() == 0x13) _CloseAll();
  }

  // Plays the scene after start-up. When it returns, the PC is taken to the
  // next retrace so that the frame with the scene's last load is handed over
  // too.
  // The scene changes its palette in place; every play starts from the
  // state the program has at start.
  void play() {
    pc::boot(pc::Clock::Virtual, &rec);
    shell::reset();
    _Initialize();
    if (beforeScene) beforeScene();
    try {
      plasmaDemo();
    } catch (const StopRun&) {
      stopped = true;
      return;
    }
    pc::waitPort(0x3DA, 0x08, 0x08);
  }

  // The whole palette timeline of a scene whose main loop made its last
  // load in frame `last` (102: no pass at all).
  void expectTimeline(long last) {
    ASSERT_FALSE(stopped);
    ASSERT_EQ(long(rec.frames.size()), last + 102) << "frames 0.." << last + 101;
    EXPECT_EQ(rec.frames[0].dacWrites, 0u);
    for (long f = 1; f <= last + 101; ++f) ASSERT_EQ(rec.frames[f].dacWrites, 768u) << "frame " << f;
    for (long f = 1; f <= last + 101; ++f) {
      Pal want;
      if (f == 1) want = Pal{};
      else if (f <= 102) want = scaled(colours(f - 2), int(f - 2));      // i = f - 2, mixed before rotating
      else if (f <= last) want = colours(f - 2);                         // one more rotation per frame
      else want = scaled(colours(f - 3), int(100 - (f - last - 1)));   // from the colours on screen
      ASSERT_EQ(firstDifference(want, rec.frames[f].dac.data()), "") << "frame " << f;
    }
  }

};

}  // namespace

// --- Data --------------------------------------------------------------------

TEST(PlasmaPalette, EveryEntryFollowsItsRule) {
  const Pal want = rampByRule();  // entries 0 and 240..255 zero
  for (int i = 0; i < kPaletteBytes; ++i)
    ASSERT_EQ(_PlasmaPlt[i], want[i]) << "entry " << i / 3 << " component " << i % 3;
  // The ramp closes: 239 leads into 1 and the joins repeat one colour.
  EXPECT_EQ(std::vector<UC>(_PlasmaPlt + 717, _PlasmaPlt + 720), (std::vector<UC>{16, 59, 43}));
  EXPECT_EQ(std::vector<UC>(_PlasmaPlt + 3, _PlasmaPlt + 6), (std::vector<UC>{15, 59, 44}));
  for (int k : {16, 76, 195}) EXPECT_EQ(0, std::memcmp(_PlasmaPlt + 3 * k, _PlasmaPlt + 3 * k + 3, 3)) << k;
  EXPECT_EQ(*std::max_element(_PlasmaPlt, _PlasmaPlt + kPaletteBytes), 59);
}

// The scene's text colours: the message is drawn in 246 with its shadow in
// 253, and the cycling leaves 240..255 alone. 240 is black and 241..245 the
// first text colours (blue, green, cyan, red, magenta); from 246 on greys
// fall from white, with the shadow a dark grey.
TEST(PlasmaPalette, NullPaletteHoldsTheTextColours) {
  auto rgb = [](int e) { return std::array<int, 3>{_NullPlt[3 * e], _NullPlt[3 * e + 1], _NullPlt[3 * e + 2]}; };
  EXPECT_EQ(rgb(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(1), (std::array<int, 3>{0, 0, 42}));
  EXPECT_EQ(rgb(4), (std::array<int, 3>{42, 0, 0}));
  EXPECT_EQ(rgb(5), (std::array<int, 3>{42, 0, 42}));
  EXPECT_EQ(rgb(246 - 240), (std::array<int, 3>{63, 63, 63})) << "the text is white";
  EXPECT_EQ(rgb(253 - 240), (std::array<int, 3>{22, 22, 22})) << "the shadow is dark grey";
  EXPECT_EQ(rgb(15), (std::array<int, 3>{4, 4, 4}));
  for (int e = 7; e < 16; ++e) {
    EXPECT_TRUE(rgb(e)[0] == rgb(e)[1] && rgb(e)[1] == rgb(e)[2]) << "entry " << 240 + e << " is grey";
    EXPECT_LT(rgb(e)[0], rgb(e - 1)[0]) << "entry " << 240 + e << " is darker than the one before";
  }
}

namespace {

struct Shape {
  int syllables = 0, singles = 0, bytes = 0;
  bool valid = true;
  std::string why;
};

// Johab field codes of the initial consonants, vowels and finals.
bool initialCode(int f) { return f >= 2 && f <= 20; }
bool vowelCode(int f) {
  return (f >= 3 && f <= 7) || (f >= 10 && f <= 15) || (f >= 18 && f <= 23) || (f >= 26 && f <= 29);
}
bool finalCode(int f) { return (f >= 1 && f <= 17) || (f >= 19 && f <= 29); }

Shape shapeOf(const char* line) {
  Shape s;
  const UC* p = reinterpret_cast<const UC*>(line);
  for (; *p; ++p, ++s.bytes) {
    if (*p >= 0x80) {
      if (!p[1]) return s.valid = false, s.why = "lead byte at the end", s;
      int code = *p << 8 | p[1];
      if (!initialCode(code >> 10 & 31) || !vowelCode(code >> 5 & 31) || !finalCode(code & 31))
        return s.valid = false, s.why = "not a full syllable", s;
      ++s.syllables, ++p, ++s.bytes;
    } else {
      if (*p == '%' || !(*p == ' ' || std::ispunct(*p)))
        return s.valid = false, s.why = "bad one-byte character", s;
      ++s.singles;
    }
  }
  return s;
}

int widthOf(const Shape& s) { return 6 * s.singles + 9 * s.syllables; }

}  // namespace

TEST(PlasmaMessage, LinesHaveTheirShapesAndFitTheBand) {
  for (int n = 0; n < 23; ++n) {
    SCOPED_TRACE("line " + std::to_string(n));
    ASSERT_NE(para[n], nullptr);
    Shape s = shapeOf(para[n]);
    ASSERT_TRUE(s.valid) << s.why;
    EXPECT_LE(widthOf(s), 195);  // drawn at column 30, it ends before column 225
    if (n == 0 || n == 21) {
      EXPECT_EQ(s.bytes, 0);
    } else if (n == 4 || n == 8) {
      EXPECT_EQ(s.syllables, 0);
      EXPECT_EQ(s.singles, 4);
    } else if (n == 20) {
      EXPECT_EQ(s.syllables, 2);
      EXPECT_EQ(s.singles, 4);
    } else if (n == 22) {
      EXPECT_EQ(s.syllables, 3);
      EXPECT_EQ(s.singles, 28);
    } else {
      EXPECT_GE(s.syllables, 10);
      EXPECT_LE(s.syllables, 16);
      EXPECT_GE(s.singles, 4);
      EXPECT_LE(s.singles, 10);
      EXPECT_GE(s.bytes, 26);
      EXPECT_LE(s.bytes, 38);
    }
  }
}

// Drawn as the scene draws them, every line ends where its characters'
// advances say, before column 225, with every pixel in the text colours.
TEST(PlasmaMessage, DrawnLinesEndBeforeColumn225) {
  for (int n = 0; n < 23; ++n) {
    SCOPED_TRACE("line " + std::to_string(n));
    pc::boot(pc::Clock::Virtual);
    _BkColor = SC(253);
    _MCFlag = 0;
    gprintf(30, 171, SC(-10), para[n]);
    EXPECT_EQ(_x, 30 + widthOf(shapeOf(para[n])));
    int drawn = 0;
    for (int i = 0; i < kScreenBytes; ++i) {
      UC v = pc::video()[i];
      if (!v) continue;
      ++drawn;
      ASSERT_TRUE(v == 246 || v == 253) << int(v);
      ASSERT_GE(i % 320, 30);
      ASSERT_LT(i % 320, 225);
      ASSERT_GE(i / 320, 171);
      ASSERT_LE(i / 320, 181);
    }
    if (n != 0 && n != 21) {
      EXPECT_GT(drawn, 0);
    }
  }
}

// --- The scene on the virtual PC ---------------------------------------------

// Key at frame 700: the main loop's last load is frame 700 (two scrolls of
// 33 frames lie behind it), the fade-out fills frames 701..801 and the scene
// returns before frame 801 is handed over: 802 frames in all.
TEST_F(PlasmaScene, KeyAtFrame700EndsTheSceneAfterFrame801) {
  rec.keysAt[700] = 1;
  play();
  expectTimeline(700);
  EXPECT_EQ(rec.frames.size(), 802u);
  EXPECT_EQ(pc::keysWaiting(), 1) << "the key that ended the scene stays waiting";
  // What the scene leaves behind: a black DAC and work palette, a blank
  // screen and off-screen buffer, the text colours in the plasma palette.
  EXPECT_EQ(rec.frames.back().screenCrc, host::crc32(std::vector<UC>(kScreenBytes).data(), kScreenBytes));
  EXPECT_TRUE(std::all_of(pc::video(), pc::video() + kScreenBytes, [](UC v) { return v == 0; }));
  ASSERT_NE(_VBuff, nullptr);
  EXPECT_TRUE(std::all_of(_VBuff, _VBuff + kScreenBytes, [](UC v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(pc::dac(), pc::dac() + kPaletteBytes, [](UC v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(_Palette, _Palette + kPaletteBytes, [](UC v) { return v == 0; }));
  EXPECT_EQ(0, std::memcmp(_PlasmaPlt + 720, _NullPlt, 48));
}

// Where the main loop ends for a key pressed at a given frame: a key that is
// waiting when the fade-in ends skips the loop, and a key that arrives
// during a scroll is noticed after the scroll and that pass's own load.
TEST_F(PlasmaScene, KeyIsNoticedBeforeTheNextPass) {
  struct Case {
    long keyFrame, lastLoopLoad;
    const char* what;
  };
  const Case cases[] = {
      {0, 102, "key waiting from the mode switch: fade-out right after fade-in"},
      {102, 102, "key during the last fade-in frame: no pass"},
      {103, 103, "one pass"},
      {301, 301, "key before the first scroll: pass 198 is the last"},
      {302, 335, "key in the scroll's first frame: the whole scroll runs"},
      {320, 335, "key in mid-scroll"},
      {335, 335, "key in the scroll pass's own frame"},
      {336, 336, "key in the pass after the scroll"},
      {534, 534, "key before the second scroll"},
      {535, 568, "key in the second scroll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec = Recorder();
    rec.stopAt = 20000;
    rec.keysAt[std::uint64_t(c.keyFrame)] = 1;
    play();
    expectTimeline(c.lastLoopLoad);
    EXPECT_EQ(pc::keysWaiting(), 1);
    _CloseAll();
  }
}

// The plasma is drawn while the DAC is black and stays untouched through
// the scene; nothing but the window and the text band is ever drawn.
TEST_F(PlasmaScene, PlasmaIsDrawnInvisiblyAndStays) {
  const std::uint32_t plasmaCrc = host::crc32(plasmaOnly().data(), kScreenBytes);
  rec.keysAt[260] = 1;
  play();
  ASSERT_EQ(rec.frames.size(), 362u);
  EXPECT_EQ(rec.frames[0].screenCrc, host::crc32(std::vector<UC>(kScreenBytes).data(), kScreenBytes));
  EXPECT_TRUE(std::all_of(rec.frames[1].dac.begin(), rec.frames[1].dac.end(), [](UC v) { return v == 0; }));
  for (long f = 1; f <= 360; ++f) ASSERT_EQ(rec.frames[f].screenCrc, plasmaCrc) << "frame " << f;
}

// A marker in the band rows before the scene shows when the first scroll
// clears rows 160..192 over columns 0..299: after the 199th plain frame of
// the main loop, and only there.
TEST_F(PlasmaScene, FirstScrollClearsTheBandAfter199PlainFrames) {
  beforeScene = [] { std::memset(pc::video() + 320 * 160, 250, 320 * 34); };  // rows 160..193
  std::vector<int> markedInBand, markedBeside;
  rec.onFrame = [&](const pc::Frame& f) {
    int in = 0, beside = 0;
    for (int y = 160; y <= 193; ++y)
      for (int x = 0; x < 320; ++x) {
        bool band = y <= 192 && x < 300;
        if (f.video[x + 320 * y] == 250) ++(band ? in : beside);
      }
    markedInBand.push_back(in);
    markedBeside.push_back(beside);
  };
  rec.keysAt[400] = 1;
  play();
  ASSERT_EQ(markedInBand.size(), 502u);
  const long cleared = scrollStart(1);  // 301: frames 103..301 carry the plain passes
  EXPECT_EQ(cleared, kFirstLoopFrame + 198);
  for (long f = 0; f < 501; ++f) {
    EXPECT_EQ(markedInBand[f], f < cleared ? 300 * 33 : 0) << "frame " << f;
    EXPECT_EQ(markedBeside[f], 20 * 33 + 320) << "frame " << f;  // columns 300..319 and row 193 stay
  }
  EXPECT_EQ(markedInBand[501] + markedBeside[501], 0) << "the last frame shows the cleared screen";
}

namespace {

// The band as the scroll leaves it in sub-step k: line a drawn from row
// 170 - k and line b from row 181 - k, only rows 171..181 shown.
std::uint32_t expectedBand(const char* a, const char* b, int k, int* pixels = nullptr) {
  pc::boot(pc::Clock::Virtual);
  _BkColor = SC(253);
  _MCFlag = 0;
  gprintf(30, SI(170 - k), SC(-10), a);
  gprintf(30, SI(181 - k), SC(-10), b);
  UC* v = pc::video();
  for (int y = 0; y < 200; ++y)
    if (y < 171 || y > 181) std::memset(v + 320 * y, 0, 320);
  if (pixels) *pixels = int(std::count_if(v, v + kScreenBytes, [](UC c) { return c != 0; }));
  return bandCrc(v);
}

}  // namespace

// 24 scrolls: each line rises in one row per three frames and stands for
// the rest of its 233-frame cycle; the 23rd scroll brings in the empty line
// 0 and the 24th line 1 again. Outside the band the screen holds only the
// plasma.
TEST_F(PlasmaScene, MessageScrollsOneLinePer233Frames) {
  std::uint32_t bands[23][11];
  for (int s = 0; s < 23; ++s)
    for (int k = 0; k <= 10; ++k) bands[s][k] = expectedBand(para[s], para[(s + 1) % 23], k);
  int line1Pixels = 0;
  expectedBand(para[0], para[1], 10, &line1Pixels);
  ASSERT_GT(line1Pixels, 0) << "line 1 draws pixels";
  const std::uint32_t emptyBand = bandCrc(std::vector<UC>(kScreenBytes).data());
  const std::vector<UC> plasma = plasmaOnly();

  const long lastFrame = scrollStart(24) + 40;
  std::vector<std::uint32_t> band;
  long outsideBad = -1;
  rec.stopAt = std::uint64_t(lastFrame);
  rec.onFrame = [&](const pc::Frame& f) {
    band.push_back(bandCrc(f.video));
    if (outsideBad < 0 && f.number > 0 &&
        (std::memcmp(f.video, plasma.data(), 320 * kBandTop) != 0 ||
         std::memcmp(f.video + 320 * 193, plasma.data() + 320 * 193, 320 * 7) != 0))
      outsideBad = long(f.number);
  };
  play();
  ASSERT_TRUE(stopped);
  ASSERT_EQ(long(band.size()), lastFrame + 1);
  EXPECT_EQ(outsideBad, -1) << "first frame with a change outside the band";
  for (long f = 0; f <= lastFrame; ++f) {
    std::uint32_t want = emptyBand;
    if (f >= scrollStart(1)) {
      long s = (f - 68) / 233;
      long k = std::min((f - scrollStart(s)) / 3, 10L);
      want = bands[(s - 1) % 23][k];
    }
    ASSERT_EQ(band[f], want) << "frame " << f;
  }
  EXPECT_EQ(bands[22][10], emptyBand) << "after the 23rd scroll the band is empty";
  EXPECT_EQ(band[scrollStart(24) - 1], emptyBand);
  EXPECT_EQ(band[lastFrame], bands[0][10]) << "line 1 again after the 24th";
}
