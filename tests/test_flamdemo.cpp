// FLAMDEMO: the fire palettes, the hero picture's invariants, and the scene
// played on the virtual PC with scripted keys: its frame timeline (fade-in,
// burn, fade-out, restarted fade-out), what each frame shows, and what the
// scene leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include <vgademo/flame.h>
#include "effects/flame_internal.h"
#include <vgademo/palette.h>
#include "pc/front_end.h"
#include "scenes/flamdemo.h"
#include "scenes/flamdemo_internal.h"
#include "shell/null.h"
#include "support/recorder.h"

namespace {

using testing_support::RecordedFrame;
using testing_support::Recorder;

constexpr int kW = 174, kH = 80, kX = 70, kY = 40;

// --- Palettes ----------------------------------------------------------------

// Entries worked out by hand from the palette's rule, at the ends and the
// middle of each ramp: black to dark blue (0, 0, 2e) up to 8; to dark red
// (2(e - 8), 0, 16 - 2(e - 8)) up to 16; red (3e - 33, 0, 0) from 17 to 32;
// green rising as 63(e - 32)/24 to 56, then blue as 63(e - 56)/24 to 80;
// white from there on. Entry 25 is the picture's outline colour.
TEST(FlamDemo, FirePaletteFollowsItsRule) {
  const std::pair<int, std::array<int, 3>> anchors[] = {
      {0, {0, 0, 0}},     {1, {0, 0, 2}},     {4, {0, 0, 8}},      {8, {0, 0, 16}},
      {9, {2, 0, 14}},    {12, {8, 0, 8}},    {16, {16, 0, 0}},    {17, {18, 0, 0}},
      {25, {42, 0, 0}},   {32, {63, 0, 0}},   {33, {63, 2, 0}},    {44, {63, 31, 0}},
      {55, {63, 60, 0}},  {56, {63, 63, 0}},  {57, {63, 63, 2}},   {68, {63, 63, 31}},
      {79, {63, 63, 60}}, {80, {63, 63, 63}}, {81, {63, 63, 63}},  {255, {63, 63, 63}}};
  for (const auto& [e, c] : anchors)
    EXPECT_EQ((std::array<int, 3>{_FlamePlt[3 * e], _FlamePlt[3 * e + 1], _FlamePlt[3 * e + 2]}), c)
        << "entry " << e;
  for (int k = 3 * 80; k < kPaletteBytes; ++k) EXPECT_EQ(_FlamePlt[k], 63) << "entry " << k / 3 << " is white";
}

TEST(FlamDemo, SecondFirePaletteRampsUpInBrightness) {
  auto rgb = [](int e) {
    return std::array<int, 3>{_FlamePlt2[3 * e], _FlamePlt2[3 * e + 1], _FlamePlt2[3 * e + 2]};
  };
  EXPECT_EQ(rgb(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(255), (std::array<int, 3>{63, 63, 63}));
  for (int e = 1; e < 256; ++e) {
    const auto a = rgb(e - 1), b = rgb(e);
    for (int c = 0; c < 3; ++c) ASSERT_LE(b[size_t(c)], 63) << "entry " << e;
    // Both the plain sum and a luma weighting never fall.
    EXPECT_GE(b[0] + b[1] + b[2], a[0] + a[1] + a[2]) << "entry " << e;
    EXPECT_GE(299 * b[0] + 587 * b[1] + 114 * b[2], 299 * a[0] + 587 * a[1] + 114 * a[2])
        << "entry " << e;
    if (e < 255) {
      EXPECT_NE(b, rgb(255)) << "white before 255 at " << e;
    }
  }
  for (int e = 1; e <= 7; ++e) EXPECT_TRUE(rgb(e)[0] == 0 && rgb(e)[1] == 0 && rgb(e)[2] > 0) << e;
  for (int e = 8; e <= 23; ++e) EXPECT_TRUE(rgb(e)[0] > rgb(e - 1)[0] && rgb(e)[1] == 0) << e;
  EXPECT_EQ(rgb(23)[2], 0);
  for (int e = 24; e <= 56; ++e) EXPECT_EQ(rgb(e)[2], 0) << e;
  for (int e = 24; e < 40; ++e) EXPECT_EQ(rgb(e)[1], 0) << e;
  EXPECT_GT(rgb(56)[1], 0);
  EXPECT_LE(rgb(56)[1], 8);  // a trace only
  EXPECT_LT(rgb(55)[0], 63);
  for (int e = 56; e <= 187; ++e) EXPECT_TRUE(rgb(e)[0] == 63 && rgb(e)[2] == 0) << e;
  EXPECT_LT(rgb(186)[1], 63);
  EXPECT_EQ(rgb(187)[1], 63);
  for (int e = 187; e <= 255; ++e) EXPECT_TRUE(rgb(e)[0] == 63 && rgb(e)[1] == 63) << e;
}

// --- The hero picture ---------------------------------------------------------

TEST(FlamDemo, HeroPictureHasWindowsOutlinedOnATransparentGround) {
  auto px = [](int j, int i) { return _HeroImg[j + kW * i]; };
  int windows = 0, outline = 0;
  for (int i = 0; i < kH; ++i)
    for (int j = 0; j < kW; ++j) {
      const UC v = px(j, i);
      ASSERT_TRUE(v == 0 || v == 25 || v == 255)
          << "byte " << int(v) << " at (" << j << ", " << i << ")";
      if (i == 0 || j == 0 || i == kH - 1 || j == kW - 1) {
        ASSERT_EQ(v, 0) << "border (" << j << ", " << i << ")";
      }
      if (v == 255) {
        ++windows;
        const int n[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& d : n)
          ASSERT_NE(px(j + d[0], i + d[1]), 0) << "window beside 0 at (" << j << ", " << i << ")";
      }
      if (v == 25) {
        ++outline;
        bool touches = false;
        for (int di = -1; di <= 1; ++di)
          for (int dj = -1; dj <= 1; ++dj) touches = touches || px(j + dj, i + di) == 255;
        ASSERT_TRUE(touches) << "outline off the windows at (" << j << ", " << i << ")";
      }
    }
  // Large shapes: a good part of the picture shows the fire.
  EXPECT_GT(windows, kW * kH / 4);
  EXPECT_GT(outline, 0);
}

// --- The scene on the virtual PC ----------------------------------------------

// One run of the scene from a fresh PC, with keys pressed at the given frames:
// the recorder's frames, the flame field as it stood at each frame, and how
// the picture area of each frame compares with the composite.
using Keys = std::map<std::uint64_t, int>;  // frame -> keys pressed at its start

struct SceneRun {
  Recorder rec;
  std::vector<std::vector<UC>> fields;  // _FlameBuff's 15312 bytes per frame
  std::vector<UC> lastScreen, lastDac;  // as the scene left them
  int wrongPixels = 0;                  // pixels of the picture area that differ from the composite
  bool inScene = true;                  // the field is held
  bool blackFirstFrame = false;         // frame 0 comes before the first composite

  explicit SceneRun(Keys keys) {
    rec.keysAt = std::move(keys);
    rec.onFrame = [this](const pc::Frame& f) { look(f); };
    pc::boot(pc::Clock::Virtual, &rec);
    _Initialize();
    flameDemo();
    inScene = false;
    // The last palette load is shown by the frame after the scene's end.
    pc::waitPort(0x3DA, 0x08, 0x00);
    pc::waitPort(0x3DA, 0x08, 0x08);
    lastScreen.assign(pc::video(), pc::video() + kScreenBytes);
    lastDac.assign(pc::dac(), pc::dac() + kPaletteBytes);
    _CloseAll();
  }

  // Every frame shows the picture over the field as it stands.
  void look(const pc::Frame& f) {
    if (!inScene) return;
    fields.emplace_back(_FlameBuff, _FlameBuff + 174 * 88);
    if (f.number == 0) {
      blackFirstFrame = std::all_of(f.video, f.video + kScreenBytes, [](UC v) { return v == 0; });
      return;
    }
    for (int i = 0; i < kH; ++i)
      for (int j = 0; j < kW; ++j) {
        const UC h = _HeroImg[j + kW * i];
        const UC want = h == 255 ? fields.back()[size_t(j + kW * i)] : h;
        if (f.video[kX + j + 320 * (kY + i)] != want) ++wrongPixels;
      }
  }

  // Frame numbers with a palette load, in order. Frame 0 shows the load of
  // _FlamePlt2 made before anything is drawn.
  std::vector<size_t> loads() const {
    std::vector<size_t> v;
    for (size_t n = 1; n < rec.frames.size(); ++n)
      if (rec.frames[n].dacWrites != 0) v.push_back(n);
    return v;
  }
};

std::array<UC, kPaletteBytes> mix(const UC* pal, int percentOfPal) {
  std::array<UC, kPaletteBytes> out;
  for (int k = 0; k < kPaletteBytes; ++k) out[size_t(k)] = UC(pal[k] * percentOfPal / 100);
  return out;
}

TEST(FlamDemo, FadesInBurnsAndFadesOutOnAKey) {
  // A key waits at the start (left from the scene before); the next comes at frame 100.
  SceneRun run(Keys{{0, 1}, {100, 1}});
  const auto& fr = run.rec.frames;
  const std::vector<size_t> loads = run.loads();
  EXPECT_TRUE(run.blackFirstFrame);
  EXPECT_TRUE(std::equal(fr[0].dac.begin(), fr[0].dac.end(), _FlamePlt2));
  ASSERT_EQ(loads.size(), 68u);
  for (size_t i = 0; i < 68; ++i) EXPECT_EQ(fr[loads[i]].dacWrites, 768u) << "load " << i;

  // Fade-in: frames 1..34 at 0, 3, ..., 99 percent, one load per frame.
  for (size_t i = 0; i < 34; ++i) {
    EXPECT_EQ(loads[i], i + 1);
    EXPECT_EQ(fr[loads[i]].dac, mix(_FlamePlt, int(3 * i))) << "fade-in load " << i;
  }
  // Burn: no loads until the key of frame 100; the fade-out shows at once.
  EXPECT_EQ(loads[34], 100u);
  for (size_t i = 0; i < 34; ++i) {
    EXPECT_EQ(loads[34 + i], 100 + i);
    EXPECT_EQ(fr[loads[34 + i]].dac, mix(_FlamePlt, 100 - int(3 * i))) << "fade-out load " << i;
  }
  EXPECT_EQ(fr.back().number, 133u);  // the scene's last frame shows the black load
  EXPECT_TRUE(std::all_of(fr.back().dac.begin(), fr.back().dac.end(), [](UC v) { return v == 0; }));

  // Every frame shows the picture over the field as it stands, and once the
  // heat has climbed the 8 hidden rows into the picture every frame differs.
  EXPECT_EQ(run.wrongPixels, 0);
  for (size_t n = 10; n < fr.size(); ++n)
    EXPECT_NE(fr[n].screenCrc, fr[n - 1].screenCrc) << "frame " << n;
}

TEST(FlamDemo, FieldAdvancesExactlyOneStepPerFrame) {
  SceneRun run(Keys{{60, 1}});
  // The same steps made directly from a fresh generator.
  pc::boot(pc::Clock::Virtual);
  closeFlame();
  openFlame(174 * 88);
  for (size_t n = 1; n < run.fields.size(); ++n) {
    makeFlame(174, 88);
    ASSERT_EQ(run.fields[n], std::vector<UC>(_FlameBuff, _FlameBuff + 174 * 88)) << "frame " << n;
  }
  closeFlame();
}

TEST(FlamDemo, KeyDuringFadeInStartsTheFadeOutFromTheFullPalette) {
  SceneRun run(Keys{{10, 1}});
  const auto& fr = run.rec.frames;
  const std::vector<size_t> loads = run.loads();
  ASSERT_EQ(loads.size(), 9u + 34u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(fr[loads[i]].dac, mix(_FlamePlt, int(3 * i)));
  EXPECT_EQ(loads[9], 10u);
  for (size_t i = 0; i < 34; ++i) EXPECT_EQ(fr[loads[9 + i]].dac, mix(_FlamePlt, 100 - int(3 * i)));
}

TEST(FlamDemo, KeyDuringFadeOutRestartsIt) {
  SceneRun run(Keys{{50, 1}, {60, 2}});
  const auto& fr = run.rec.frames;
  const std::vector<size_t> loads = run.loads();
  ASSERT_EQ(loads.size(), 34u + 10u + 34u);
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(fr[loads[34 + i]].dac, mix(_FlamePlt, 100 - int(3 * i)));
  EXPECT_EQ(loads[44], 60u);
  for (size_t i = 0; i < 34; ++i)
    EXPECT_EQ(fr[loads[44 + i]].dac, mix(_FlamePlt, 100 - int(3 * i)));
  EXPECT_EQ(fr.back().number, 60u + 33u);
}

TEST(FlamDemo, LeavesBlackPalettesAndTouchesOnlyThePictureArea) {
  // Three keys wait at the start; the scratch palettes hold leftovers.
  std::fill(_TmpPlt, _TmpPlt + kPaletteBytes, UC(9));
  std::fill(_Palette, _Palette + kPaletteBytes, UC(9));
  SceneRun run(Keys{{0, 3}, {40, 1}});
  EXPECT_EQ(run.rec.frames.back().number, 40u + 33u);
  EXPECT_TRUE(std::all_of(_Palette, _Palette + kPaletteBytes, [](UC v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(_TmpPlt, _TmpPlt + kPaletteBytes, [](UC v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(run.lastDac.begin(), run.lastDac.end(), [](UC v) { return v == 0; }));
  EXPECT_EQ(pc::keysWaiting(), 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inside = x >= kX && x < kX + kW && y >= kY && y < kY + kH;
      const UC v = run.lastScreen[size_t(x + 320 * y)];
      if (!inside || _HeroImg[x - kX + kW * (y - kY)] == 0) {
        ASSERT_EQ(v, 0) << "(" << x << ", " << y << ")";
      }
    }
  EXPECT_EQ(run.wrongPixels, 0);
  // The fire did reach the picture: some windows show heat.
  int hot = 0;
  for (int k = 0; k < kW * kH; ++k)
    if (_HeroImg[k] == 255 && run.lastScreen[size_t(kX + k % kW + 320 * (kY + k / kW))] != 0) ++hot;
  EXPECT_GT(hot, 1000);
}

}  // namespace
