// The I/O bus: every access costs one bus cycle, a port nothing decodes
// floats high, and a busy poll of a port ends where the poll loop would.
#include <gtest/gtest.h>

#include "pc/pc.h"

using namespace pc;

TEST(Ports, EveryAccessCostsOneMicrosecond) {
  boot(Clock::Virtual);
  for (int i = 0; i < 1000; ++i) inp(0x3DA);
  for (int i = 0; i < 500; ++i) outp(0x3C9, 0);
  EXPECT_EQ(now(), 1500 * kTicksPerUs);
  kbhit();
  pc::rand();
  EXPECT_EQ(now(), 1500 * kTicksPerUs);  // BIOS and runtime calls cost nothing by themselves
}

TEST(Ports, WaitPortEndsWhereAPollLoopEnds) {
  for (UI port : {UI(0x3DA), UI(0x61)}) {
    for (UC want : {UC(0), UC(0xFF)}) {
      UC mask = port == 0x3DA ? 0x08 : 0x10;
      boot(Clock::Virtual);
      int10(0x13);
      delay(3);
      while ((inp(port) & mask) != (want & mask)) {
      }
      Ticks loop = now();
      boot(Clock::Virtual);
      int10(0x13);
      delay(3);
      waitPort(port, mask, UC(want & mask));
      EXPECT_EQ(now(), loop) << "port " << port;
    }
  }
}

TEST(Ports, APortNothingDecodesReadsFFAndIgnoresWrites) {
  boot(Clock::Virtual);
  for (UI port : {UI(0x80), UI(0x3C6), UI(0x3D4), UI(0xFFFF)}) {
    outp(port, 0x12);
    EXPECT_EQ(inp(port), 0xFF) << "port " << port;
  }
  EXPECT_EQ(dac()[0], 0);
}
