// The sine table, the row shifts of one ripple frame, and the whole ripple
// with its fade on the virtual PC.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include <vgademo/wave.h>
#include "effects/wave_internal.h"
#include <vgademo/glib.h>
#include <vgademo/palette.h>
#include "pc/front_end.h"
#include "support/recorder.h"
#include "support/ripple_model.h"

namespace {

using testing_support::rippleStep;

using Bytes = std::vector<UC>;

// 100 sin(k degrees) truncated, with the constant 3.141596.
const int kQuarter[91] = {0,  1,  3,  5,  6,  8,  10, 12, 13, 15, 17, 19, 20, 22, 24, 25, 27, 29, 30,
                          32, 34, 35, 37, 39, 40, 42, 43, 45, 46, 48, 50, 51, 52, 54, 55, 57, 58, 60,
                          61, 62, 64, 65, 66, 68, 69, 70, 71, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82,
                          83, 84, 85, 86, 87, 88, 89, 89, 90, 91, 92, 92, 93, 93, 94, 95, 95, 96, 96,
                          97, 97, 97, 98, 98, 98, 99, 99, 99, 99, 99, 99, 99, 99, 99};

TEST(Wave, SineTableIsTheShiftedQuarterWaveAndItsNegation) {
  makeSineTable();
  for (int n = 0; n < 360; ++n) {
    int half = n % 180;
    int v = half <= 90 ? kQuarter[half] : kQuarter[181 - half];
    ASSERT_EQ(_SinTable[n], n < 180 ? v : -v) << n;
  }
  const std::map<int, int> listed = {{0, 0},   {1, 1},    {30, 50},   {45, 70},  {90, 99}, {91, 99},
                                     {179, 3}, {180, 0},  {181, -1},  {270, -99}, {271, -99}, {359, -3}};
  for (auto [n, v] : listed) EXPECT_EQ(_SinTable[n], v) << n;
  int sum = 0;
  for (SI v : _SinTable) sum += v;
  EXPECT_EQ(sum, 0);
}

// Every row of the picture counts 1..200 along its columns, so the byte that
// lands on column 100 of a row tells the shift of the run that put it there.
Bytes countingRows() {
  Bytes b(kScreenBytes);
  for (int i = 0; i < kScreenBytes; ++i) b[i] = UC(1 + (i % 320) % 200);
  return b;
}

int shiftSeenOnRow(int row) { return 100 - (pc::video()[320 * row + 100] - 1); }

int measuredShift(SI px, double j) {
  static Bytes buf = countingRows();
  std::memset(pc::video(), 0, kScreenBytes);
  dHWave(j, px, 0, reinterpret_cast<char*>(buf.data()));
  return shiftSeenOnRow(100);
}

TEST(Wave, ShiftIsTheTruncatedQuotientExceptEntry75AtJ84) {
  pc::boot(pc::Clock::Virtual);
  makeSineTable();
  std::map<int, SI> phaseOf;  // one phase for each value the table holds
  for (SI n = 0; n < 360; ++n) phaseOf.emplace(_SinTable[n], n);
  ASSERT_GT(phaseOf.size(), 100u);
  for (auto [entry, px] : phaseOf)
    for (int j = 0; j <= 100; j += 2) {
      int want = entry * j / 100;  // C++ division truncates toward zero
      if ((entry == 75 || entry == -75) && j == 84) want = entry > 0 ? 62 : -62;
      ASSERT_EQ(measuredShift(px, j), want) << "entry " << entry << " j " << j;
    }
  EXPECT_EQ(measuredShift(phaseOf[-15], 50), -7);
  EXPECT_EQ(measuredShift(phaseOf[30], 2), 0);
  EXPECT_EQ(measuredShift(phaseOf[75], 84), 62);
}

TEST(Wave, ZeroAmplitudeDrawsThePictureExactly) {
  pc::boot(pc::Clock::Virtual);
  makeSineTable();
  std::mt19937 gen(3);
  Bytes pic(kScreenBytes);
  for (UC& b : pic) b = UC(gen());
  dHWave(0.0, 77, 9, reinterpret_cast<char*>(pic.data()));
  EXPECT_EQ(Bytes(pc::video(), pc::video() + kScreenBytes), pic);
}

TEST(Wave, PhasePastTheTableRestartsAtZero) {
  pc::boot(pc::Clock::Virtual);
  makeSineTable();
  Bytes buf = countingRows();
  dHWave(100.0, 351, 18, reinterpret_cast<char*>(buf.data()));
  EXPECT_EQ(shiftSeenOnRow(0), _SinTable[351]);  // -17
  EXPECT_EQ(shiftSeenOnRow(1), 0);               // entry 0, not 369 - 360 = 9
  EXPECT_EQ(shiftSeenOnRow(2), _SinTable[18]);
  EXPECT_EQ(_SinTable[351], -17);
}

// Row 0 shifted left loses its first bytes; row 199 shifted right its last.
TEST(Wave, RunsAreCutAtTheEndsOfTheScreen) {
  pc::boot(pc::Clock::Virtual);
  makeSineTable();
  Bytes buf = countingRows();
  for (int i = 0; i < 320; ++i) buf[320 * 199 + i] = UC(201 + i % 50);
  std::memset(pc::video(), 0, kScreenBytes);
  dHWave(100.0, 351, 0, reinterpret_cast<char*>(buf.data()));  // all rows -17
  for (int c = 0; c < 303; ++c) ASSERT_EQ(pc::video()[c], buf[17 + c]) << c;
  std::memset(pc::video(), 0, kScreenBytes);
  dHWave(100.0, 10, 0, reinterpret_cast<char*>(buf.data()));  // all rows +17
  for (int c = 17; c < 320; ++c) ASSERT_EQ(pc::video()[320 * 199 + c], buf[320 * 199 + c - 17]) << c;
}

TEST(Wave, RipplesFiftyOneFramesWhileFadingToBlack) {
  testing_support::Recorder rec;
  rec.keepScreens = true;
  pc::boot(pc::Clock::Virtual, &rec);
  _Init0x13();
  std::mt19937 gen(5);
  Bytes pic(kScreenBytes), pal(kPaletteBytes);
  for (UC& b : pic) b = UC(gen());
  for (UC& b : pal) b = UC(gen() % 64);
  std::memset(pc::video(), 0x33, kScreenBytes);
  std::size_t before = rec.frames.size();
  wave(reinterpret_cast<char*>(pic.data()), reinterpret_cast<char*>(pal.data()));
  _WaitVert();  // let the last load be seen

  // Frame `first` shows the picture unshifted under the palette loaded at
  // once; each later one the next step under the previous step's mix.
  std::size_t first = before;
  while (first < rec.frames.size() && rec.frames[first].dacWrites == 0) ++first;
  ASSERT_EQ(rec.frames.size(), first + 52);
  Bytes black(kPaletteBytes, 0), mix(kPaletteBytes), scr(kScreenBytes, 0x33);
  for (int k = 0; k <= 51; ++k) {
    const auto& f = rec.frames[first + k];
    EXPECT_EQ(f.dacWrites, 768u) << k;
    if (k == 0) {
      EXPECT_TRUE(std::equal(pal.begin(), pal.end(), f.dac.begin()));
    } else {
      makeHalfPalette(black.data(), pal.data(), mix.data(), SI(2 * (k - 1)));
      EXPECT_TRUE(std::equal(mix.begin(), mix.end(), f.dac.begin())) << "weight " << 2 * (k - 1);
    }
    if (k <= 50) {
      rippleStep(scr, pic, k);
      ASSERT_EQ(rec.screens[first + k], scr) << "step " << k;
    }
  }
  EXPECT_TRUE(std::all_of(pc::dac(), pc::dac() + kPaletteBytes, [](UC v) { return v == 0; }));
  _Close0x13();
}

}  // namespace
