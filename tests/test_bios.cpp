// The video BIOS: the mode switch and the standard VGA default palette it
// loads for mode 13h, all 256 entries worked out from the palette's rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "pc/front_end.h"

using namespace pc;

namespace {

using Rgb = std::array<int, 3>;

Rgb entry(int i) { return {dac()[3 * i], dac()[3 * i + 1], dac()[3 * i + 2]}; }

// The rule of the standard palette, in its own terms.
//
// 0..15, the text colours: bit 0 blue, bit 1 green, bit 2 red at 42, bit 3
// adds 21 to all three; colour 6 is brown, its green at 21 instead of 42.
Rgb textColour(int i) {
  auto level = [i](int bit) { return ((i >> bit) & 1) * 42 + ((i >> 3) & 1) * 21; };
  Rgb c = {level(2), level(1), level(0)};
  if (i == 6) c[1] = 21;
  return c;
}

// 16..31, a grey ramp from black to white in 16 steps.
constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// 32..247, nine runs of 24 hues: intensities 63, 28 and 16, each at three
// saturations. In a run a component takes one of five levels, from the
// run's floor (0, half the intensity, or five sevenths of it, rounded down)
// to its intensity in four equal steps, each rounded to the nearest whole
// value with halves rounded down. The hues walk the colour circle from
// blue: a component is at its top level within 4 hue steps of its centre
// (red at hue 8, green at 16, blue at 0, counted round 24 steps), falls by
// one level per step beyond that and is at the floor 8 or more steps away.
Rgb hueColour(int i) {
  const int run = (i - 32) / 24, hue = (i - 32) % 24;
  const int top = std::array{63, 28, 16}[size_t(run / 3)];
  const int floor = std::array{0, top / 2, top * 5 / 7}[size_t(run % 3)];
  auto levelValue = [&](int k) { return (4 * floor + (top - floor) * k + 1) / 4; };
  auto component = [&](int centre) {
    int d = std::abs(hue - centre);
    d = std::min(d, 24 - d);
    return levelValue(std::clamp(8 - d, 0, 4));
  };
  return {component(8), component(16), component(0)};
}

Rgb byRule(int i) {
  if (i < 16) return textColour(i);
  if (i < 32) return {kGreys[i - 16], kGreys[i - 16], kGreys[i - 16]};
  if (i < 248) return hueColour(i);
  return {0, 0, 0};  // 248..255
}

}  // namespace

TEST(Bios, Mode13hClearsVideoAndLoadsTheDefaultPalette) {
  boot(Clock::Virtual);
  std::fill(video(), video() + kScreenBytes, UC(9));
  outp(0x3C8, 0);
  for (int i = 0; i < kPaletteBytes; ++i) outp(0x3C9, 63);
  int10(0x13);
  EXPECT_EQ(mode(), 0x13);
  EXPECT_TRUE(std::all_of(video(), video() + kScreenBytes, [](UC b) { return b == 0; }));
  EXPECT_EQ(entry(7), (Rgb{42, 42, 42}));
  int10(0x03);
  EXPECT_EQ(mode(), 3);
}

// Bit 7 of AL keeps video memory as it is; the mode is AL's low seven bits,
// and the palette and the CRT are set as for a plain mode set.
TEST(Bios, ModeSetWithBit7KeepsVideoMemory) {
  boot(Clock::Virtual);
  int10(0x13);
  for (int i = 0; i < kScreenBytes; ++i) video()[i] = UC(i * 7 + 1);
  outp(0x3C8, 7);
  for (int c = 0; c < 3; ++c) outp(0x3C9, 5);
  delay(3);  // away from line 0
  int10(0x93);
  EXPECT_EQ(mode(), 0x13);
  for (int i = 0; i < kScreenBytes; ++i) ASSERT_EQ(video()[i], UC(i * 7 + 1)) << "byte " << i;
  EXPECT_EQ(entry(7), (Rgb{42, 42, 42}));
  Ticks restart = now();
  waitPort(0x3DA, 0x08, 0x08);
  // The CRT starts again at line 0: polls on a 1 us grid from the mode set,
  // the first to see line 412 ending the wait.
  EXPECT_EQ(now(), restart + (412 * kLineTicks + kPortTicks - 1) / kPortTicks * kPortTicks + kPortTicks);
  int10(0x13);
  EXPECT_TRUE(std::all_of(video(), video() + kScreenBytes, [](UC b) { return b == 0; }));
}

TEST(Bios, DefaultPaletteFollowsTheStandardRuleInEveryEntry) {
  boot(Clock::Virtual);
  int10(0x13);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(entry(i), byRule(i)) << "entry " << i;

  // Entries of the standard VGA palette as they are commonly listed.
  const std::pair<int, Rgb> anchors[] = {
      {0, {0, 0, 0}},       {1, {0, 0, 42}},     {6, {42, 21, 0}},    {7, {42, 42, 42}},
      {8, {21, 21, 21}},    {9, {21, 21, 63}},   {14, {63, 63, 21}},  {15, {63, 63, 63}},
      {16, {0, 0, 0}},      {23, {24, 24, 24}},  {31, {63, 63, 63}},  {32, {0, 0, 63}},
      {33, {16, 0, 63}},    {34, {31, 0, 63}},   {35, {47, 0, 63}},   {36, {63, 0, 63}},
      {40, {63, 0, 0}},     {44, {63, 63, 0}},   {48, {0, 63, 0}},    {52, {0, 63, 63}},
      {55, {0, 16, 63}},    {56, {31, 31, 63}},  {64, {63, 31, 31}},  {80, {45, 45, 63}},
      {81, {49, 45, 63}},   {83, {58, 45, 63}},  {104, {0, 0, 28}},   {128, {14, 14, 28}},
      {129, {17, 14, 28}},  {152, {20, 20, 28}}, {176, {0, 0, 16}},   {200, {8, 8, 16}},
      {224, {11, 11, 16}},  {227, {15, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},
      {255, {0, 0, 0}},
  };
  for (const auto& [i, rgb] : anchors) EXPECT_EQ(entry(i), rgb) << "entry " << i;
}
