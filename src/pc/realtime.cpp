// Real-time pacing: how PC time is held to the host's clock.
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
// - Each jump of PC time, at either point, is told to the front end's
//   TimeJumps when it has one (a record); in virtual time a replay gives
//   the same jumps back at the same points (useTimeJumps).
// - A change of the speaker's tone waits until the host reaches its PC time,
//   so that tones start and end when they should.
// PC time therefore runs behind the host by at most a wake-up's lateness,
// and ahead of it by up to a frame between two retraces: over a long run
// PC seconds per host second stay 1. A busy-wait costs the host almost
// nothing.
#include <algorithm>

#include "pc/machine.h"
#include "pc/realtime.h"

namespace pc {
namespace {

constexpr Ticks kBehindTicks = 1000 * kTicksPerUs;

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

// Where PC time may jump: observed in real time, asked in virtual time.
TimeJump pointOf(TimeJump::Point p) {
  TimeJump j;
  j.point = p;
  j.retrace = p == TimeJump::Retrace ? m.retraces - 1 : 0;
  j.frame = m.frames;
  j.handsOverFrame = p == TimeJump::Retrace && m.mode == 0x13;
  return j;
}

void jumped(TimeJump::Point p, Ticks before) {
  if (!m.jumps || m.now <= before) return;
  TimeJump j = pointOf(p);
  j.ticks = m.now - before;
  m.jumps->jumped(j);
}

}  // namespace

void replayJump(TimeJump::Point p) {
  if (Ticks t = m.jumps->jumpAt(pointOf(p)); t > 0) m.now += t;
}

void lookAtHost() {
  m.nextSync = kNever;
  if (!m.host) {  // a replay in virtual time
    if (m.jumps) replayJump(TimeJump::Boot);
    return;
  }
  Ticks before = m.now;
  Ticks host = readHost();
  if (host - m.now > kBehindTicks) m.now = host;  // the program's start-up work took that long
  jumped(TimeJump::Boot, before);
}

void paceRetrace(Ticks at) {
  Ticks before = m.now;
  Ticks host = reachOnHost(at);
  // The program's own work since the last wake-up, beyond the PC time it
  // covered (the lateness of that wake-up stays excused).
  Ticks overrun = host - at - m.hostLate;
  if (overrun > kBehindTicks) m.now = std::max(m.now, at + overrun);
  jumped(TimeJump::Retrace, before);
}

void useTimeJumps(TimeJumps* jumps) {
  m.jumps = jumps;
  // A replay's jump at the first access: that access comes to the scheduler.
  if (!m.host && jumps && m.now < 1) {
    m.nextSync = 1;
    updateNextEvent();
  }
}

namespace {

// In real time the front end's sink is reached through this one, which
// holds the speaker's changes to the host's clock.
struct RealTimeSink : Sink {
  Sink* to = nullptr;
  void modeSet(int mode) override { to->modeSet(mode); }
  void frame(const Frame& f) override { to->frame(f); }
  void fileMissing(const char* name, const char* reason) override { to->fileMissing(name, reason); }
  void speaker(unsigned hz) override {
    if (m.now > m.hostSeen) reachOnHost(m.now);
    to->speaker(hz);
  }
} realTimeSink;

}  // namespace

Sink* realTimeSinkTo(Sink* to) {
  realTimeSink.to = to;
  return &realTimeSink;
}

}  // namespace pc
