// The PC's clock, its CRT timing and the ports the demo uses.
//
// Time moves only when the program touches the hardware: every port access
// is one ISA bus cycle (1 us), and the BIOS and runtime waits move it to the
// moment they wait for. Whatever crosses a retrace start hands the frame of
// that moment to the sink. The CRT runs from power-on and restarts at line 0
// when the BIOS enters mode 13h.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "pc/dac.h"
#include "pc/pc.h"

namespace pc {
namespace {

using HostClock = std::chrono::steady_clock;
constexpr Ticks kNever = std::numeric_limits<Ticks>::max();
// Real time: compare with the host clock every 100 us of PC time; sleep when
// more than 2 ms ahead of it, and catch up when more than 1 ms behind. The
// slack keeps a sleep that wakes a little late from moving PC time past a
// short event (a retrace lasts 63.6 us) that the program is waiting for.
constexpr Ticks kSyncTicks = 100 * kTicksPerUs;
constexpr Ticks kAheadTicks = 2000 * kTicksPerUs;
constexpr Ticks kBehindTicks = 1000 * kTicksPerUs;

struct Machine {
  Clock clock = Clock::Virtual;
  Sink* sink = nullptr;
  Ticks now = 0;
  Ticks nextEvent = 0;
  Ticks nextRetrace = 0;     // start of the next vertical retrace
  Ticks nextSync = kNever;   // real time: next look at the host clock
  Ticks crtOrigin = 0;       // PC time of line 0 of frame 0
  std::uint64_t retraces = 0;
  std::uint64_t frames = 0;  // handed over since mode 13h was entered
  std::uint64_t kbhitMark = 0;
  bool kbhitMarked = false;
  int mode = 3;
  UC port61 = 0;
  Dac dac;
  int keys[kKeyBufferSize] = {};
  int keyHead = 0, keyCount = 0;
  std::uint32_t randNext = 1;
  HostClock::time_point epoch;
};

Machine m;
// Video memory is a heap block of its own, so that the sanitizers guard
// both of its edges.
std::vector<UC> videoBlock(64000);
UC* const videoMemory = videoBlock.data();

Ticks hostNow() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(HostClock::now() - m.epoch).count();
  return Ticks(ns) * kTicksPerUs / 1000;
}

void sleepUntilHost(Ticks t) {
  auto ns = std::chrono::nanoseconds(t * 1000 / kTicksPerUs);
  std::this_thread::sleep_until(m.epoch + ns);
}

void updateNextEvent() { m.nextEvent = std::min(m.nextRetrace, m.nextSync); }

void handOver(Ticks at) {
  ++m.retraces;
  if (m.mode != 0x13) return;
  if (m.clock == Clock::RealTime && hostNow() < at) sleepUntilHost(at);
  Frame f{m.frames++, at, videoMemory, m.dac.rgb, m.dac.dataWrites};
  m.dac.dataWrites = 0;
  if (m.sink) m.sink->frame(f);
}

// Everything due at or before m.now: retrace starts, and in real time the
// comparison with the host clock, which may move m.now forward.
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

inline void advance(Ticks dt) {
  m.now += dt;
  if (m.now >= m.nextEvent) events();
}

// Input status register 1 at time t.
UC crtStatus(Ticks t) {
  Ticks line = ((t - m.crtOrigin) % kFrameTicks) / kLineTicks;
  UC v = 0;
  if (line >= kBlankFirstLine) v |= 0x01;
  if (line >= kRetraceFirstLine && line <= kRetraceLastLine) v |= 0x08;
  return v;
}

// The earliest time after t at which crtStatus may change: the start of
// line 400, 412, 414 or of the next frame.
Ticks crtNextChange(Ticks t) {
  Ticks pos = (t - m.crtOrigin) % kFrameTicks;
  Ticks line = pos / kLineTicks;
  Ticks next = line < kBlankFirstLine ? kBlankFirstLine
             : line < kRetraceFirstLine ? kRetraceFirstLine
             : line <= kRetraceLastLine ? kRetraceLastLine + 1
             : kLinesPerFrame;
  return t - pos + next * kLineTicks;
}

UC port61At(Ticks t) { return UC((m.port61 & 0x0F) | (((t / kToggleTicks) & 1) ? 0x10 : 0)); }

Ticks toggleNextChange(Ticks t) { return (t / kToggleTicks + 1) * kToggleTicks; }

UC readPort(UI port, Ticks t) {
  switch (port) {
    case 0x3DA: return crtStatus(t);
    case 0x61: return port61At(t);
    case 0x3C9: return m.dac.readData();
    case 0x3C7: return m.dac.state();
    case 0x3C8: return m.dac.writeIndex;
    default: return 0xFF;  // nothing answers on the bus
  }
}

void waitNextRetrace() { advance(m.nextRetrace - m.now); }

}  // namespace

void boot(Clock clock, Sink* sink) {
  m.~Machine();
  new (&m) Machine();
  std::memset(videoMemory, 0, 64000);
  m.clock = clock;
  m.sink = sink;
  m.epoch = HostClock::now();
  m.nextRetrace = Ticks(kRetraceFirstLine) * kLineTicks;
  m.nextSync = clock == Clock::RealTime ? kSyncTicks : kNever;
  updateNextEvent();
  loadDefaultPalette(m.dac);
}

UC* video() { return videoMemory; }

void outp(UI port, UC value) {
  switch (port) {
    case 0x3C8: m.dac.setWriteIndex(value); break;
    case 0x3C7: m.dac.setReadIndex(value); break;
    case 0x3C9: m.dac.writeData(value); break;
    case 0x61: m.port61 = UC(value & 0x0F); break;
    default: break;
  }
  advance(kPortTicks);
}

UC inp(UI port) {
  UC v = readPort(port, m.now);
  advance(kPortTicks);
  return v;
}

void waitPort(UI port, UC mask, UC want) {
  if (port != 0x3DA && port != 0x61) {
    while ((inp(port) & mask) != want) {
    }
    return;
  }
  // Polls fall on a 1 us grid from now on; go straight to the first one that
  // sees the wanted value, as the polls before it would. In real time the
  // host may have moved the clock on meanwhile: then poll again from there.
  for (;;) {
    Ticks t = m.now;
    for (;;) {
      UC v = port == 0x3DA ? crtStatus(t) : port61At(t);
      if ((v & mask) == want) break;
      Ticks change = port == 0x3DA ? crtNextChange(t) : toggleNextChange(t);
      Ticks k = (change - m.now + kPortTicks - 1) / kPortTicks;
      t = m.now + k * kPortTicks;
    }
    advance(t - m.now);  // the polls that saw the old value
    if ((inp(port) & mask) == want) return;
  }
}

void int10(UI ax) {
  if ((ax >> 8) != 0) return;  // only the set-mode service is modelled
  int mode = ax & 0x7F;
  bool keep = (ax & 0x80) != 0;
  if (mode == 0x13) {
    if (!keep) std::memset(videoMemory, 0, 64000);
    loadDefaultPalette(m.dac);
    m.dac.dataWrites = 0;
    m.crtOrigin = m.now;
    m.nextRetrace = m.now + Ticks(kRetraceFirstLine) * kLineTicks;
    m.frames = 0;
    updateNextEvent();
  }
  m.mode = mode;
  if (m.sink) m.sink->modeSet(mode);
}

// The pacing rule: a program that only polls the keyboard would run
// thousands of times per displayed frame on a current CPU. When no key is
// waiting, the previous call found none either, and no frame has started
// since then, kbhit waits for the next frame start. Loops paced by a retrace
// wait never notice, and neither does a loop that drains waiting keys.
int kbhit() {
  if (m.keyCount > 0) {
    m.kbhitMarked = false;
    return 1;
  }
  if (m.kbhitMarked && m.kbhitMark == m.retraces) waitNextRetrace();
  m.kbhitMark = m.retraces;
  m.kbhitMarked = true;
  return m.keyCount > 0;
}

int getch() {
  while (m.keyCount == 0) waitNextRetrace();
  int k = m.keys[m.keyHead];
  m.keyHead = (m.keyHead + 1) % kKeyBufferSize;
  --m.keyCount;
  return k;
}

// The portable generator of the C standard, as the period runtimes had it.
int rand() {
  m.randNext = m.randNext * 1103515245u + 12345u;
  return int((m.randNext / 65536u) % 32768u);
}

void sound(UI hz) {
  if (m.sink) m.sink->speaker(hz);
}

void nosound() {
  if (m.sink) m.sink->speaker(0);
}

void delay(UI ms) { advance(Ticks(ms) * 1000 * kTicksPerUs); }

Ticks now() { return m.now; }
double seconds() { return ticksToSeconds(m.now); }
int mode() { return m.mode; }
std::uint64_t frames() { return m.frames; }
const UC* dac() { return m.dac.rgb; }
int keysWaiting() { return m.keyCount; }

bool pushKey(int code) {
  if (m.keyCount == kKeyBufferSize) return false;  // the BIOS drops it
  m.keys[(m.keyHead + m.keyCount) % kKeyBufferSize] = code;
  ++m.keyCount;
  return true;
}

}  // namespace pc
