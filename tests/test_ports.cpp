// The I/O bus: every access costs one bus cycle, a port nothing decodes
// floats high, and a busy poll of a port ends where the poll loop would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "pc/front_end.h"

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

// A wait for a value the port never shows (a want outside the mask, a bit
// that never changes) never ends, as the poll loop would not; but PC time
// runs on and the frames are handed over, so a front end's frame limit or
// its window's close still stops the program. Each wait runs in a child
// process, whose sink ends it at frame 50, so that a wait which stopped the
// clock fails here within seconds instead of hanging the suite.
TEST(Ports, AWaitForAValueThatNeverComesLetsTheFramesGoOn) {
  struct Case {
    UI port;
    UC mask, want;
  };
  for (Case c : {Case{0x3DA, 0x08, 0x04}, Case{0x3DA, 0x80, 0x80}, Case{0x61, 0x10, 0x20},
                 Case{0x61, 0x01, 0x01}}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct Limit : Sink {
        void frame(const Frame& f) override {
          if (f.number == 50) std::_Exit(0);
        }
      } limit;
      boot(Clock::Virtual, &limit);
      int10(0x13);
      waitPort(c.port, c.mask, c.want);
      std::_Exit(2);  // the wait returned
    }
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 1000 && done == 0; ++i) {  // 10 s at most
      done = waitpid(child, &status, WNOHANG);
      if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << std::hex << "waitPort(0x" << c.port << ", 0x" << int(c.mask) << ", 0x" << int(c.want)
                    << ") stopped the frames";
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << std::hex << "waitPort(0x" << c.port << ", 0x" << int(c.mask) << ", 0x" << int(c.want) << "): status " << status;
  }
}
