// The PC's clock and the hand-over of frames to the front end.
//
// PC time is an integer count of ticks (pc.h). In virtual time it moves only
// as the program touches the hardware. In real time it is also held to the
// host's clock, with one look at it and one sleep per frame:
// - At each retrace start the host clock is read once. When the host has not
//   reached the retrace yet, the process sleeps until it does (an absolute
//   deadline, so a frame that drew slowly is made up by a shorter sleep).
//   The sleep reports when it woke; a wake-up's lateness is excused: PC time
//   stays at the retrace start, so the program waiting for it (63.6 us)
//   sees it however late the host woke, and the retraces due meanwhile
//   follow at once, one after the other, each seen in turn.
// - The program's own work is what catches up: the host time from the last
//   wake-up to this retrace start beyond the PC time that passed. When it is
//   more than 1 ms, PC time moves on by that much before the program sees
//   the retrace, and retraces that passed meanwhile pass unseen, as on a PC
//   that slow.
// - The first access to the hardware after boot catches up with the host
//   too (the program's start-up work); nothing is excused there.
// - A change of the speaker's tone waits until the host reaches its PC time,
//   so that tones start and end when they should.
// PC time therefore runs behind the host by at most a wake-up's lateness,
// and ahead of it by up to a frame between two retraces: over a long run
// PC seconds per host second stay 1. A busy-wait costs the host almost
// nothing.
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "pc/bios.h"
#include "pc/machine.h"

namespace pc {

Machine m;

namespace {

constexpr Ticks kBehindTicks = 1000 * kTicksPerUs;

// Video memory is a heap block of its own, so that the sanitizers guard
// both of its edges.
std::vector<UC> videoBlock(kScreenBytes);

class StandardHostTime : public HostTime {
 public:
  std::int64_t now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  // sleep_until's wake-up lies within the scheduler's latency of t:
  // microseconds, taken as punctual rather than read.
  std::int64_t sleepUntil(std::int64_t t) override {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t)));
    return t;
  }
};

// Nanoseconds and ticks, split so that neither overflows for centuries.
Ticks ticksOfNs(std::int64_t ns) { return ns / 1000 * kTicksPerUs + ns % 1000 * kTicksPerUs / 1000; }
std::int64_t nsOfTicks(Ticks t) { return t / kTicksPerUs * 1000 + t % kTicksPerUs * 1000 / kTicksPerUs; }

Ticks readHost() {
  Ticks host = ticksOfNs(m.host->now() - m.hostEpoch);
  m.hostSeen = std::max(m.hostSeen, host);
  return host;
}

// Sleeps until the host reaches PC time t, unless it is there already; the
// lateness of the wake-up is excused from then on. Returns the host's time.
Ticks reachOnHost(Ticks t) {
  Ticks host = readHost();
  if (host >= t) return host;
  Ticks woke = std::max(t, ticksOfNs(m.host->sleepUntil(m.hostEpoch + nsOfTicks(t)) - m.hostEpoch));
  m.hostLate = woke - t;
  m.hostSeen = std::max(m.hostSeen, woke);
  return woke;
}

void lookAtHost() {
  Ticks host = readHost();
  if (host - m.now > kBehindTicks) m.now = host;  // the program's start-up work took that long
  m.nextSync = kNever;
}

void handOver(Ticks at) {
  ++m.retraces;
  if (m.host) {
    Ticks host = reachOnHost(at);
    // The program's own work since the last wake-up, beyond the PC time it
    // covered (the lateness of that wake-up stays excused).
    Ticks overrun = host - at - m.hostLate;
    if (overrun > kBehindTicks) m.now = std::max(m.now, at + overrun);
  }
  if (m.mode != 0x13) return;
  Frame f{m.frames++, at, videoMemory, m.dac.rgb, m.dac.dataWrites};
  m.dac.dataWrites = 0;
  if (m.sink) m.sink->frame(f);
}

// In real time the front end's sink is reached through this one, which
// holds the speaker's changes to the host's clock.
struct RealTimeSink : Sink {
  Sink* to = nullptr;
  void modeSet(int mode) override { to->modeSet(mode); }
  void frame(const Frame& f) override { to->frame(f); }
  void speaker(unsigned hz) override {
    if (m.now > m.hostSeen) reachOnHost(m.now);
    to->speaker(hz);
  }
} realTimeSink;

}  // namespace

UC* const videoMemory = videoBlock.data();

HostTime& standardHostTime() {
  static StandardHostTime standard;
  return standard;
}

void updateNextEvent() { m.nextEvent = std::min(m.nextRetrace, m.nextSync); }

void events() {
  for (;;) {
    // The look after boot comes before a retrace due at the same access.
    if (m.now >= m.nextSync && m.nextSync <= m.nextRetrace) {
      lookAtHost();
      continue;
    }
    if (m.now >= m.nextRetrace) {
      Ticks at = m.nextRetrace;
      m.nextRetrace += kFrameTicks;
      updateNextEvent();
      handOver(at);
      continue;
    }
    break;
  }
  updateNextEvent();
}

void boot(Clock clock, Sink* sink, HostTime* host) {
  m.~Machine();
  new (&m) Machine();
  std::memset(videoMemory, 0, kScreenBytes);
  m.sink = sink;
  if (clock == Clock::RealTime) {
    m.host = host ? host : &standardHostTime();
    m.hostEpoch = m.host->now();
    m.nextSync = 1;  // the first access looks at the host
    if (sink) {
      realTimeSink.to = sink;
      m.sink = &realTimeSink;
    }
  }
  m.nextRetrace = Crt::firstRetrace(0);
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
