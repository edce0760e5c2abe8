// The PC's clock and the hand-over of frames to the front end.
//
// PC time is an integer count of ticks (pc.h). In virtual time it moves only
// as the program touches the hardware. In real time it is also held to the
// host's steady clock: it never runs behind it (the program's own work takes
// the time it takes), and where it runs ahead the process sleeps, so a
// busy-wait costs the host almost nothing.
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "pc/bios.h"
#include "pc/machine.h"

namespace pc {

Machine m;

namespace {

using HostClock = std::chrono::steady_clock;
// Real time: compare with the host clock every 100 us of PC time; sleep when
// more than 2 ms ahead of it, and catch up when more than 1 ms behind. The
// slack keeps a sleep that wakes a little late from moving PC time past a
// short event (a retrace lasts 63.6 us) that the program is waiting for.
constexpr Ticks kSyncTicks = 100 * kTicksPerUs;
constexpr Ticks kAheadTicks = 2000 * kTicksPerUs;
constexpr Ticks kBehindTicks = 1000 * kTicksPerUs;

// Video memory is a heap block of its own, so that the sanitizers guard
// both of its edges.
std::vector<UC> videoBlock(kScreenBytes);

Ticks hostNow() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(HostClock::now() - m.epoch).count();
  return Ticks(ns) * kTicksPerUs / 1000;
}

void sleepUntilHost(Ticks t) {
  auto ns = std::chrono::nanoseconds(t * 1000 / kTicksPerUs);
  std::this_thread::sleep_until(m.epoch + ns);
}

void handOver(Ticks at) {
  ++m.retraces;
  if (m.mode != 0x13) return;
  if (m.clock == Clock::RealTime && hostNow() < at) sleepUntilHost(at);
  Frame f{m.frames++, at, videoMemory, m.dac.rgb, m.dac.dataWrites};
  m.dac.dataWrites = 0;
  if (m.sink) m.sink->frame(f);
}

}  // namespace

UC* const videoMemory = videoBlock.data();

void updateNextEvent() { m.nextEvent = std::min(m.nextRetrace, m.nextSync); }

void events() {
  for (;;) {
    if (m.now >= m.nextRetrace) {
      Ticks at = m.nextRetrace;
      m.nextRetrace += kFrameTicks;
      updateNextEvent();
      handOver(at);
      continue;
    }
    if (m.now >= m.nextSync) {
      Ticks host = hostNow();
      if (host - m.now > kBehindTicks) m.now = host;  // the program's own work took host time
      else if (m.now - host > kAheadTicks) sleepUntilHost(m.now);
      m.nextSync = m.now + kSyncTicks;
      continue;
    }
    break;
  }
  updateNextEvent();
}

void boot(Clock clock, Sink* sink) {
  m.~Machine();
  new (&m) Machine();
  std::memset(videoMemory, 0, kScreenBytes);
  m.clock = clock;
  m.sink = sink;
  m.epoch = HostClock::now();
  m.nextRetrace = Crt::firstRetrace(0);
  m.nextSync = clock == Clock::RealTime ? kSyncTicks : kNever;
  updateNextEvent();
  loadDefaultPalette(m.dac);
}

UC* video() { return videoMemory; }
Ticks now() { return m.now; }
double seconds() { return ticksToSeconds(m.now); }
int mode() { return m.mode; }
std::uint64_t frames() { return m.frames; }
const UC* dac() { return m.dac.rgb; }

}  // namespace pc
