// The BIOS keyboard buffer: 15 keys in order, the pacing of kbhit in loops
// that do nothing else, and getch waiting for a key.
#include <gtest/gtest.h>

#include "pc/front_end.h"
#include "support/frame_counter.h"
#include "support/recorder.h"

using namespace pc;
using testing_support::Recorder;

TEST(Keyboard, BufferHoldsFifteenKeysInOrder) {
  boot(Clock::Virtual);
  for (int k = 0; k < 15; ++k) EXPECT_TRUE(pushKey('a' + k));
  EXPECT_FALSE(pushKey('z'));  // lost, as the BIOS loses it
  EXPECT_EQ(keysWaiting(), 15);
  // getch waits for ever on an empty buffer: each read is made only while
  // a key is known to wait, so that a buffer that loses keys fails here.
  for (int k = 0; k < 15; ++k) {
    ASSERT_EQ(keysWaiting(), 15 - k);
    EXPECT_EQ(getch(), 'a' + k);
  }
  EXPECT_EQ(keysWaiting(), 0);
  EXPECT_TRUE(pushKey('q'));
  ASSERT_EQ(keysWaiting(), 1);
  EXPECT_EQ(getch(), 'q');
}

TEST(Keyboard, KbhitWaitsForNextFrameWhenNothingHappened) {
  testing_support::FrameCounter sink;
  boot(Clock::Virtual, &sink);
  int10(0x13);
  EXPECT_FALSE(kbhit());  // the first call has nothing to wait for
  EXPECT_EQ(sink.frames, 0u);
  EXPECT_FALSE(kbhit());  // an unpaced loop: waits for frame 0
  EXPECT_EQ(sink.frames, 1u);
  EXPECT_EQ(now(), 412 * kLineTicks);
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(sink.frames, 2u);
  EXPECT_EQ(now(), 412 * kLineTicks + kFrameTicks);
  // A retrace wait between the calls: no further wait.
  waitPort(0x3DA, 0x08, 0x00);
  waitPort(0x3DA, 0x08, 0x08);
  Ticks t = now();
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(now(), t);
  // A waiting key is reported at once, and draining the buffer does not wait.
  pushKey(' ');
  pushKey(' ');
  EXPECT_TRUE(kbhit());
  getch();
  EXPECT_TRUE(kbhit());
  getch();
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(now(), t);
  EXPECT_FALSE(kbhit());  // but polling an empty buffer again does
  Ticks nextRetrace = 412 * kLineTicks + ((t - 412 * kLineTicks) / kFrameTicks + 1) * kFrameTicks;
  EXPECT_EQ(now(), nextRetrace);
}

TEST(Keyboard, GetchWaitsForAKeyPressedAtAFrameStart) {
  Recorder rec;
  rec.keysAt[3] = 1;
  boot(Clock::Virtual, &rec);
  int10(0x13);
  EXPECT_EQ(getch(), ' ');
  EXPECT_EQ(rec.frames.size(), 3u);  // entered just after frame 2 was handed over
}
