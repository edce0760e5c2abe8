// Power-on: the machine's state, video memory, boot(), and the getters that
// front ends and tests read the machine by. boot() builds a fresh machine
// (clock at 0, text mode, the default palette, an empty keyboard buffer, an
// unseeded generator) and, in real time, ties PC time 0 to the host's
// clock of that moment.
#include <cstring>
#include <new>
#include <vector>

#include "pc/bios.h"
#include "pc/machine.h"
#include "pc/realtime.h"

namespace pc {

Machine m;
std::atomic<std::uint64_t> touchCount{0};

std::uint64_t touches() { return touchCount.load(std::memory_order_relaxed); }

namespace {
// Video memory is a heap block of its own, so that the sanitizers guard
// both of its edges.
std::vector<UC> videoBlock(kScreenBytes);
}  // namespace

UC* const videoMemory = videoBlock.data();

void boot(Clock clock, Sink* sink, HostTime* host) {
  m.~Machine();
  new (&m) Machine();
  std::memset(videoMemory, 0, kScreenBytes);
  m.sink = sink;
  if (clock == Clock::RealTime) {
    m.host = host ? host : &standardHostTime();
    m.hostEpoch = m.host->now();
    m.nextSync = 1;  // the first access looks at the host
    if (sink) m.sink = realTimeSinkTo(sink);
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
