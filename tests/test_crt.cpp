// The CRT status at port 3DAh: blanking and retrace on their lines, frames
// handed over at each retrace start without drift over an hour, and a
// palette load seen in the frame after it.
#include <gtest/gtest.h>

#include "pc/crt.h"
#include "pc/front_end.h"
#include "support/frame_counter.h"
#include "support/recorder.h"

using namespace pc;
using testing_support::Recorder;

namespace {

// The first 1 us poll at or after `from` that falls on or after `edge`, when
// polls start at `from`.
Ticks firstPollAtOrAfter(Ticks from, Ticks edge) {
  if (edge <= from) return from;
  return from + (edge - from + kPortTicks - 1) / kPortTicks * kPortTicks;
}

}  // namespace

TEST(Crt, RetraceStartsOnLine412AndLastsTwoLines) {
  boot(Clock::Virtual);
  int10(0x13);
  Ticks origin = now();
  EXPECT_EQ(inp(0x3DA) & 0x09, 0);  // top of the frame: display on, no retrace
  waitPort(0x3DA, 0x01, 0x01);
  EXPECT_EQ(now(), firstPollAtOrAfter(origin + kPortTicks, origin + 400 * kLineTicks) + kPortTicks);
  Ticks from = now();
  waitPort(0x3DA, 0x08, 0x08);
  Ticks start = origin + 412 * kLineTicks;
  EXPECT_EQ(now(), firstPollAtOrAfter(from, start) + kPortTicks);
  from = now();
  waitPort(0x3DA, 0x08, 0x00);
  Ticks end = start + 2 * kLineTicks;  // 63.6 us
  EXPECT_EQ(now(), firstPollAtOrAfter(from, end) + kPortTicks);
  EXPECT_EQ(inp(0x3DA), 0x01);  // blanking goes on to the end of the frame
}

// The status on each line and the time of its next change, at the first and
// last tick of the lines around every edge, in the first frame and in a
// later one: both must name the same lines.
TEST(Crt, StatusAndItsNextChangeAgreeOnEveryEdge) {
  struct Case {
    int line;
    UC status;
    int nextEdge;  // the line on which the status may change next
  };
  const Case cases[] = {{0, 0x00, 400},   {399, 0x00, 400}, {400, 0x01, 412}, {411, 0x01, 412},
                        {412, 0x09, 414}, {413, 0x09, 414}, {414, 0x01, 449}, {448, 0x01, 449}};
  const Crt crt{12345};
  for (Ticks frame : {Ticks(0), Ticks(7001)}) {
    const Ticks base = crt.origin + frame * kFrameTicks;
    for (const Case& c : cases) {
      for (Ticks t : {base + c.line * kLineTicks, base + (c.line + 1) * kLineTicks - 1}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " line " << c.line << " tick " << t - base);
        EXPECT_EQ(crt.status(t), c.status);
        EXPECT_EQ(crt.nextChange(t), base + c.nextEdge * kLineTicks);
      }
    }
  }
}

TEST(Crt, FramesAreHandedAtEachRetraceStartWithoutDrift) {
  testing_support::FrameCounter sink;
  boot(Clock::Virtual, &sink);
  int10(0x13);
  for (int s = 0; s < 3600; ++s) delay(1000);  // one hour of PC time
  Ticks hour = Ticks(3600) * 1000000 * kTicksPerUs;
  ASSERT_EQ(now(), hour);
  std::uint64_t expected = std::uint64_t((hour - 412 * kLineTicks) / kFrameTicks + 1);
  EXPECT_EQ(sink.frames, expected);
  EXPECT_EQ(sink.frames, 252310u);  // 70.086 Hz
  EXPECT_EQ(sink.last, 412 * kLineTicks + Ticks(expected - 1) * kFrameTicks);
}

TEST(Crt, PaletteLoadedAfterRetraceEndsIsSeenInNextFrame) {
  Recorder rec;
  boot(Clock::Virtual, &rec);
  int10(0x13);
  for (int n = 0; n < 4; ++n) {
    waitPort(0x3DA, 0x08, 0x08);
    waitPort(0x3DA, 0x08, 0x00);  // retrace n has ended
    outp(0x3C8, 0);
    for (int c = 0; c < 3; ++c) outp(0x3C9, UC(10 + n));
  }
  delay(20);
  ASSERT_GE(rec.frames.size(), 5u);
  EXPECT_EQ(rec.frames[0].dac[0], 0);
  EXPECT_EQ(rec.frames[0].dacWrites, 0u);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(rec.frames[n].dac[0], 10 + n - 1) << "frame " << n;
    EXPECT_EQ(rec.frames[n].dacWrites, 3u);
    EXPECT_EQ(rec.frames[n].number, std::uint64_t(n));
  }
}
