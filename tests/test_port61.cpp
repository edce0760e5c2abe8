// Port 61h: bit 4 follows the DRAM refresh toggle, every 15.0857 us.
#include <gtest/gtest.h>

#include "pc/front_end.h"

using namespace pc;

TEST(Port61, Bit4TogglesEvery15_0857us) {
  boot(Clock::Virtual);
  int changes = 0;
  UC last = inp(0x61) & 0x10;
  for (int i = 0; i < 100000; ++i) {  // 100 ms of polls
    UC v = inp(0x61) & 0x10;
    changes += v != last;
    last = v;
  }
  // 100001 us / 15.0857 us
  EXPECT_EQ(changes, 6628);
  Ticks from = now();
  waitPort(0x61, 0x10, 0x00);
  waitPort(0x61, 0x10, 0x10);
  Ticks rise1 = now();
  waitPort(0x61, 0x10, 0x00);
  waitPort(0x61, 0x10, 0x10);
  Ticks rise2 = now();
  EXPECT_GT(rise1, from);
  // A full period of 30.17 us, seen on the 1 us poll grid.
  EXPECT_GE(rise2 - rise1, 30 * kTicksPerUs);
  EXPECT_LE(rise2 - rise1, 31 * kTicksPerUs);
}

TEST(Port61, LowFourBitsReadBackAsWrittenBesideTheToggle) {
  boot(Clock::Virtual);
  for (UC v : {UC(0x00), UC(0x03), UC(0x0F), UC(0xF5)}) {
    outp(0x61, v);
    EXPECT_EQ(inp(0x61) & 0x0F, v & 0x0F) << int(v);
    EXPECT_EQ(inp(0x61) & 0xE0, 0) << int(v);
  }
}
