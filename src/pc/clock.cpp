// The PC's clock and the hand-over of frames to the front end.
//
// PC time is an integer count of ticks (pc.h). In virtual time it moves only
// as the program touches the hardware. In real time it is also held to the
// host's clock, with as few looks at it as a frame allows:
// - At each retrace start the process sleeps until the host reaches it (an
//   absolute deadline, so a frame that woke late or drew slowly is made up
//   by a shorter sleep before the next one). A sleep that wakes late does
//   not move PC time: the program waiting for the retrace (63.6 us) sees it.
// - At the first access to the hardware after that, the host clock is read
//   once. When the program's own work has put the PC more than 1 ms behind
//   the host, PC time catches up with it there; the retrace has been seen by
//   then, and any wait the program starts next is measured from the caught-
//   up time.
// - A change of the speaker's tone waits until the host reaches its PC time,
//   so that tones start and end when they should.
// Between two retraces PC time runs ahead of the host by up to a frame, and
// a busy-wait costs the host almost nothing.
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
  void sleepUntil(std::int64_t t) override {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t)));
  }
};

// Nanoseconds and ticks, split so that neither overflows for centuries.
Ticks ticksOfNs(std::int64_t ns) { return ns / 1000 * kTicksPerUs + ns % 1000 * kTicksPerUs / 1000; }
std::int64_t nsOfTicks(Ticks t) { return t / kTicksPerUs * 1000 + t % kTicksPerUs * 1000 / kTicksPerUs; }

void sleepUntilPc(Ticks t) {
  if (t <= m.hostSeen) return;  // the host is known to be there already
  m.host->sleepUntil(m.hostEpoch + nsOfTicks(t));
  m.hostSeen = t;
}

void lookAtHost() {
  Ticks host = ticksOfNs(m.host->now() - m.hostEpoch);
  m.hostSeen = std::max(m.hostSeen, host);
  if (host - m.now > kBehindTicks) m.now = host;  // the program's own work took that long
  m.nextSync = kNever;
}

void handOver(Ticks at) {
  ++m.retraces;
  if (m.host && at > m.hostSeen) {
    sleepUntilPc(at);
    m.nextSync = m.now + 1;  // the next access to the hardware
    updateNextEvent();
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
  void fileMissing(const char* name, const char* reason) override { to->fileMissing(name, reason); }
  void speaker(unsigned hz) override {
    sleepUntilPc(m.now);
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
    if (m.now >= m.nextRetrace) {
      Ticks at = m.nextRetrace;
      m.nextRetrace += kFrameTicks;
      updateNextEvent();
      handOver(at);
      continue;
    }
    if (m.now >= m.nextSync) {
      lookAtHost();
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
    m.nextSync = 1;  // the first access looks at the host again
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
