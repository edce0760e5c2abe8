// The emulated PC: DAC, CRT timing, refresh toggle, BIOS services, clocks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "pc/pc.h"
#include "support/recorder.h"

using namespace pc;
using testing_support::Recorder;

namespace {

// Writes the index once and then any number of components, relying on the DAC to step on by
// itself. Three bytes fill one entry, six run on into the next, and fewer than three leave an
// entry half sent, which the tests below use on purpose.
void setDac(int index, std::initializer_list<int> bytes) {
  outp(0x3C8, UC(index));
  for (int b : bytes) outp(0x3C9, UC(b));
}

// The three reads depend on their order for red, green and blue; a braced list guarantees
// evaluation from left to right, which function arguments would not.
std::array<UC, 3> readEntry(int index) {
  outp(0x3C7, UC(index));
  return {inp(0x3C9), inp(0x3C9), inp(0x3C9)};
}

// The first 1 us poll at or after `from` that falls on or after `edge`, when
// polls start at `from`.
Ticks firstPollAtOrAfter(Ticks from, Ticks edge) {
  // An edge already past is seen by the very first poll, so no time is added.
  if (edge <= from) return from;
  // Rounds the distance up to whole polls: an edge 1 tick after `from` gives one full kPortTicks,
  // an edge exactly 2 * kPortTicks away gives just 2 polls.
  return from + (edge - from + kPortTicks - 1) / kPortTicks * kPortTicks;
}

// Keeps only a count and the last time, so that a run of hundreds of thousands of frames stores
// nothing per frame.
struct CountingSink : Sink {
  std::uint64_t frames = 0;
  Ticks last = 0;
  void frame(const Frame& f) override {
    ++frames;
    last = f.time;
  }
};

}  // namespace

TEST(Dac, EveryEntryKeepsLowSixBitsAndReadsBack) {
  boot(Clock::Virtual);
  outp(0x3C8, 0);
  // The index is set once for all 768 bytes, so this also checks the stepping from entry to entry.
  // Byte 9 is written as 66 and must read back as 2.
  for (int i = 0; i < 768; ++i) outp(0x3C9, UC(i * 7 + 3));
  outp(0x3C7, 0);
  for (int i = 0; i < 768; ++i) EXPECT_EQ(inp(0x3C9), UC((i * 7 + 3) & 0x3F)) << "byte " << i;
  for (int i = 0; i < 768; ++i) EXPECT_EQ(dac()[i], UC((i * 7 + 3) & 0x3F));
}

TEST(Dac, ValuesAbove63LoseTheirTopBits) {
  boot(Clock::Virtual);
  for (int v = 0; v < 256; ++v) {
    setDac(9, {v, 255 - v, v ^ 0x55});
    auto e = readEntry(9);
    EXPECT_EQ(e[0], v & 63);
    EXPECT_EQ(e[1], (255 - v) & 63);
    EXPECT_EQ(e[2], (v ^ 0x55) & 63);
  }
}

TEST(Dac, IndexWrapsFrom255To0) {
  boot(Clock::Virtual);
  setDac(255, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(readEntry(255), (std::array<UC, 3>{1, 2, 3}));
  EXPECT_EQ(readEntry(0), (std::array<UC, 3>{4, 5, 6}));
  outp(0x3C7, 255);
  // These reads use up entry 255; the fourth must then be the red of entry 0.
  for (int i = 0; i < 3; ++i) inp(0x3C9);
  EXPECT_EQ(inp(0x3C9), 4);  // the read index wrapped too
}

TEST(Dac, NewIndexDiscardsEntryLeftMidTransfer) {
  boot(Clock::Virtual);
  setDac(5, {10, 11, 12});
  setDac(5, {40, 41});  // two of three components, then a new index
  setDac(7, {20, 21, 22});
  EXPECT_EQ(readEntry(5), (std::array<UC, 3>{10, 11, 12}));
  // Entry 7 would read 40, 41, 20 if the two stray components were still pending when the new
  // index arrived.
  EXPECT_EQ(readEntry(7), (std::array<UC, 3>{20, 21, 22}));
  outp(0x3C7, 7);
  inp(0x3C9);               // red of entry 7, then a new read index
  EXPECT_EQ(readEntry(5)[0], 10);
}

TEST(Dac, IndexAndStateRegistersReadBack) {
  boot(Clock::Virtual);
  setDac(17, {1, 2, 3});
  // A complete entry moves the write index on from 17 to 18.
  EXPECT_EQ(inp(0x3C8), 18);
  // Reading 3C7h gives the DAC state, not an index: 0 after a write index was set, 3 after a read
  // index.
  EXPECT_EQ(inp(0x3C7), 0);
  outp(0x3C7, 4);
  EXPECT_EQ(inp(0x3C7), 3);
}

TEST(Bios, Mode13hClearsVideoAndLoadsDefaultPalette) {
  boot(Clock::Virtual);
  // Dirties a pixel and entry 0 first, so that the mode set has something to undo.
  video()[123] = 9;
  setDac(0, {63, 63, 63});
  int10(0x13);
  EXPECT_EQ(mode(), 0x13);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(video()[i], 0);
  auto entry = [](int i) { return std::array<UC, 3>{dac()[3 * i], dac()[3 * i + 1], dac()[3 * i + 2]}; };
  EXPECT_EQ(entry(0), (std::array<UC, 3>{0, 0, 0}));
  EXPECT_EQ(entry(1), (std::array<UC, 3>{0, 0, 42}));
  EXPECT_EQ(entry(6), (std::array<UC, 3>{42, 21, 0}));
  EXPECT_EQ(entry(15), (std::array<UC, 3>{63, 63, 63}));
  EXPECT_EQ(entry(31), (std::array<UC, 3>{63, 63, 63}));
  EXPECT_EQ(entry(32), (std::array<UC, 3>{0, 0, 63}));
  EXPECT_EQ(entry(40), (std::array<UC, 3>{63, 0, 0}));
  EXPECT_EQ(entry(104), (std::array<UC, 3>{0, 0, 28}));
  EXPECT_EQ(entry(55), (std::array<UC, 3>{0, 16, 63}));
  EXPECT_EQ(entry(247), (std::array<UC, 3>{11, 12, 16}));
  EXPECT_EQ(entry(248), (std::array<UC, 3>{0, 0, 0}));
  int10(0x03);
  EXPECT_EQ(mode(), 3);
}

TEST(Crt, RetraceStartsOnLine412AndLastsTwoLines) {
  boot(Clock::Virtual);
  int10(0x13);
  Ticks origin = now();
  EXPECT_EQ(inp(0x3DA) & 0x09, 0);  // top of the frame: display on, no retrace
  waitPort(0x3DA, 0x01, 0x01);
  // The status read above cost one poll, so the wait starts at origin + kPortTicks. The poll that
  // sees the edge is itself paid for, hence the last kPortTicks.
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

TEST(Crt, WaitPortEndsWhereAPollLoopEnds) {
  for (UI port : {UI(0x3DA), UI(0x61)}) {
    for (UC want : {UC(0), UC(0xFF)}) {
      UC mask = port == 0x3DA ? 0x08 : 0x10;
      boot(Clock::Virtual);
      int10(0x13);
      delay(3);
      // The plain loop is the reference for waitPort. At 3 ms the retrace bit is still clear, so
      // the case that wants it clear must end after a single poll.
      while ((inp(port) & mask) != (want & mask)) {
      }
      Ticks loop = now();
      // The same boot, mode set and delay put both measurements at the same point of the frame;
      // otherwise the two end times could not be compared.
      boot(Clock::Virtual);
      int10(0x13);
      delay(3);
      waitPort(port, mask, UC(want & mask));
      EXPECT_EQ(now(), loop) << "port " << port;
    }
  }
}

TEST(Crt, FramesAreHandedAtEachRetraceStartWithoutDrift) {
  CountingSink sink;
  boot(Clock::Virtual, &sink);
  int10(0x13);
  for (int s = 0; s < 3600; ++s) delay(1000);  // one hour of PC time
  Ticks hour = Ticks(3600) * 1000000 * kTicksPerUs;
  ASSERT_EQ(now(), hour);
  // The first retrace comes 412 lines into the run and the others one frame apart; the + 1 counts
  // that first one, for which the quotient is 0.
  std::uint64_t expected = std::uint64_t((hour - 412 * kLineTicks) / kFrameTicks + 1);
  EXPECT_EQ(sink.frames, expected);
  EXPECT_EQ(sink.frames, 252310u);  // 70.086 Hz
  // Computed by one multiplication from the start, so a rounding error added at each frame would
  // show here.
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
  // Longer than a frame of about 14.3 ms, so the frame showing the last palette is handed over
  // too.
  delay(20);
  ASSERT_GE(rec.frames.size(), 5u);
  EXPECT_EQ(rec.frames[0].dac[0], 0);
  EXPECT_EQ(rec.frames[0].dacWrites, 0u);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(rec.frames[n].dac[0], 10 + n - 1) << "frame " << n;
    // The count starts afresh with each frame and covers the three component writes, not the index
    // write.
    EXPECT_EQ(rec.frames[n].dacWrites, 3u);
    EXPECT_EQ(rec.frames[n].number, std::uint64_t(n));
  }
}

TEST(Refresh, Port61Bit4TogglesEvery15_0857us) {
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
  // Waiting for low and then high finds a real rising edge, not a high phase already under way.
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

TEST(Keyboard, BufferHoldsFifteenKeysInOrder) {
  boot(Clock::Virtual);
  for (int k = 0; k < 15; ++k) EXPECT_TRUE(pushKey('a' + k));
  EXPECT_FALSE(pushKey('z'));  // lost, as the BIOS loses it
  EXPECT_EQ(keysWaiting(), 15);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(getch(), 'a' + k);
  EXPECT_EQ(keysWaiting(), 0);
  EXPECT_TRUE(pushKey('q'));
  EXPECT_EQ(getch(), 'q');
}

TEST(Keyboard, KbhitWaitsForNextFrameWhenNothingHappened) {
  CountingSink sink;
  boot(Clock::Virtual, &sink);
  int10(0x13);
  EXPECT_FALSE(kbhit());  // the first call has nothing to wait for
  EXPECT_EQ(sink.frames, 0u);
  EXPECT_FALSE(kbhit());  // an unpaced loop: waits for frame 0
  EXPECT_EQ(sink.frames, 1u);
  // Exactly the retrace start: unlike waitPort, kbhit adds no poll time.
  EXPECT_EQ(now(), 412 * kLineTicks);
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(sink.frames, 2u);
  EXPECT_EQ(now(), 412 * kLineTicks + kFrameTicks);
  // A retrace wait between the calls: no further wait.
  waitPort(0x3DA, 0x08, 0x00);
  // The clock stood at a retrace start, so the wait for its end has to come first; without it this
  // one would return at once in the same retrace.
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
  // The quotient is the number of the latest retrace, here 2, and the + 1 selects the start of
  // retrace 3.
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

TEST(Runtime, RandIsTheUnseededPortableGenerator) {
  boot(Clock::Virtual);
  const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
  // The pc:: prefix keeps this apart from the C library's rand.
  for (int e : expected) EXPECT_EQ(pc::rand(), e);
  boot(Clock::Virtual);
  EXPECT_EQ(pc::rand(), 16838);  // power-on starts it again
}

TEST(Runtime, SoundAndDelayReachTheSpeakerOnThePcClock) {
  struct SpeakerSink : Sink {
    std::vector<std::pair<unsigned, Ticks>> calls;
    // Stamps each call with the PC clock; nosound arrives as a frequency of 0.
    void speaker(unsigned hz) override { calls.push_back({hz, now()}); }
  } sink;
  boot(Clock::Virtual, &sink);
  sound(440);
  delay(250);
  nosound();
  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_EQ(sink.calls[0].first, 440u);
  EXPECT_EQ(sink.calls[1].first, 0u);
  EXPECT_EQ(sink.calls[1].second - sink.calls[0].second, 250 * 1000 * kTicksPerUs);
}

TEST(Clock, PortAccessCostsOneMicrosecond) {
  boot(Clock::Virtual);
  for (int i = 0; i < 1000; ++i) inp(0x3DA);
  for (int i = 0; i < 500; ++i) outp(0x3C9, 0);
  EXPECT_EQ(now(), 1500 * kTicksPerUs);
  // Only the first kbhit after a boot is free of waiting; a second one here would move the clock
  // to the next retrace.
  kbhit();
  pc::rand();
  EXPECT_EQ(now(), 1500 * kTicksPerUs);  // BIOS and runtime calls cost nothing by themselves
}

TEST(Clock, TwoVirtualRunsGiveIdenticalFrames) {
  auto run = [] {
    Recorder rec;
    rec.keysAt[5] = 2;
    boot(Clock::Virtual, &rec);
    int10(0x13);
    for (int n = 0; n < 12; ++n) {
      // Drawing from pc::rand makes the screen checksums depend on the generator restarting at
      // boot, and the modulo keeps each write within the 64000 pixels.
      for (int i = 0; i < 100; ++i) video()[(n * 997 + i * 31 + pc::rand()) % 64000] = UC(pc::rand());
      outp(0x3C8, UC(n));
      waitPort(0x3DA, 0x08, 0x08);
      waitPort(0x3DA, 0x08, 0x00);
      for (int i = 0; i < 30; ++i) outp(0x3C9, UC(pc::rand()));
      while (kbhit()) getch();
    }
    std::vector<std::tuple<std::uint64_t, Ticks, std::uint32_t, std::uint32_t, std::array<UC, 768>>> t;
    for (auto& f : rec.frames) t.emplace_back(f.number, f.time, f.dacWrites, f.screenCrc, f.dac);
    return t;
  };
  auto a = run();
  auto b = run();
  // Each of the 12 rounds passes one retrace start, so an extra wait inside kbhit would show as an
  // extra frame.
  EXPECT_EQ(a.size(), 12u);
  EXPECT_EQ(a, b);
}

TEST(Clock, RealTimeNeverRunsBehindTheHost) {
  boot(Clock::RealTime);
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the program "computes"
  for (int i = 0; i < 200; ++i) inp(0x61);
  double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The 200 polls account for only 0.2 ms, so reaching 30 ms proves that the PC clock caught up
  // with the host.
  EXPECT_GE(seconds(), 0.030);
  // The host time was taken just before, so 3 ms are allowed for what runs between the two
  // readings.
  EXPECT_LE(seconds(), host + 0.003);
}

TEST(Clock, RealTimeSleepsWhenAhead) {
  boot(Clock::RealTime);
  auto start = std::chrono::steady_clock::now();
  delay(60);
  for (int i = 0; i < 200; ++i) inp(0x61);
  double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The PC sleeps at each retrace start: never more than a frame ahead.
  EXPECT_GE(host, 0.060 - ticksToSeconds(kFrameTicks) - 0.0001);
}
