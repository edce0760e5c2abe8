// The DAC: 6-bit components, the write and read indices and their wrap, the
// red/green/blue step, and the index and state registers.
#include <gtest/gtest.h>

#include <array>

#include "pc/front_end.h"

using namespace pc;

namespace {

void setDac(int index, std::initializer_list<int> bytes) {
  outp(0x3C8, UC(index));
  for (int b : bytes) outp(0x3C9, UC(b));
}

std::array<UC, 3> readEntry(int index) {
  outp(0x3C7, UC(index));
  return {inp(0x3C9), inp(0x3C9), inp(0x3C9)};
}

}  // namespace

// The converters are 6 bits wide: a byte written keeps its low six bits,
// in every component of every entry, and reads back so through 3C9h and in
// what the front end is handed.
TEST(Dac, EveryComponentKeepsItsLowSixBits) {
  struct Case {
    int written, kept;
  };
  const Case anchors[] = {{0, 0},   {1, 1},  {63, 63}, {64, 0},  {65, 1},
                          {127, 63}, {128, 0}, {200, 8}, {192, 0}, {255, 63}};
  for (const Case c : anchors) {
    for (int component = 0; component < 3; ++component) {
      SCOPED_TRACE(testing::Message() << c.written << " in component " << component);
      boot(Clock::Virtual);
      std::array<int, 3> bytes = {33, 33, 33};
      bytes[size_t(component)] = c.written;
      setDac(9, {bytes[0], bytes[1], bytes[2]});
      std::array<UC, 3> want = {33, 33, 33};
      want[size_t(component)] = UC(c.kept);
      EXPECT_EQ(readEntry(9), want);
      EXPECT_EQ(dac()[27 + component], c.kept);
    }
  }
  // Every byte value at every one of the 768 positions.
  for (int shift = 0; shift < 256; ++shift) {
    boot(Clock::Virtual);
    outp(0x3C8, 0);
    for (int i = 0; i < kPaletteBytes; ++i) outp(0x3C9, UC(i + shift));
    outp(0x3C7, 0);
    for (int i = 0; i < kPaletteBytes; ++i) {
      ASSERT_EQ(inp(0x3C9), UC(i + shift) & 0x3F) << "byte " << i;
      ASSERT_EQ(dac()[i], UC(i + shift) & 0x3F) << "byte " << i;
    }
  }
}

TEST(Dac, IndexWrapsFrom255To0) {
  boot(Clock::Virtual);
  setDac(255, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(readEntry(255), (std::array<UC, 3>{1, 2, 3}));
  EXPECT_EQ(readEntry(0), (std::array<UC, 3>{4, 5, 6}));
  outp(0x3C7, 255);
  for (int i = 0; i < 3; ++i) inp(0x3C9);
  EXPECT_EQ(inp(0x3C9), 4);  // the read index wrapped too
}

TEST(Dac, NewIndexDiscardsEntryLeftMidTransfer) {
  boot(Clock::Virtual);
  setDac(5, {10, 11, 12});
  setDac(5, {40, 41});  // two of three components, then a new index
  setDac(7, {20, 21, 22});
  EXPECT_EQ(readEntry(5), (std::array<UC, 3>{10, 11, 12}));
  EXPECT_EQ(readEntry(7), (std::array<UC, 3>{20, 21, 22}));
  outp(0x3C7, 7);
  inp(0x3C9);               // red of entry 7, then a new read index
  EXPECT_EQ(readEntry(5)[0], 10);
}

TEST(Dac, IndexAndStateRegistersReadBack) {
  boot(Clock::Virtual);
  setDac(17, {1, 2, 3});
  EXPECT_EQ(inp(0x3C8), 18);
  EXPECT_EQ(inp(0x3C7), 0);
  outp(0x3C7, 4);
  EXPECT_EQ(inp(0x3C7), 3);
}
