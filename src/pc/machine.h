// The machine's state, shared by the units of src/pc, and the clock that
// moves it. Front ends and the demo see none of this: they use pc.h.
//
// Time moves only when the program touches the hardware: every port access
// is one ISA bus cycle (1 us), and the BIOS and runtime waits move it to the
// moment they wait for. Whatever crosses a retrace start hands the frame of
// that moment to the sink.
#pragma once
#include <atomic>
#include <cstdint>
#include <limits>

#include "pc/crt.h"
#include "pc/dac.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/front_end.h"
#include "pc/port61.h"
#include "pc/timer.h"

namespace pc {

inline constexpr Ticks kNever = std::numeric_limits<Ticks>::max();

struct Machine {
  Sink* sink = nullptr;
  Ticks now = 0;
  Ticks nextEvent = 0;
  Ticks nextRetrace = 0;     // start of the next vertical retrace
  Ticks nextSync = kNever;   // the look at the host clock after boot (a replay's boot jump in virtual time)
  TimeJumps* jumps = nullptr;  // useTimeJumps
  std::uint64_t retraces = 0;
  std::uint64_t frames = 0;  // handed over since mode 13h was entered
  int mode = 3;
  Crt crt;
  SystemControl port61;
  Dac dac;
  Keyboard keys;
  Timer timer;
  MouseDriver mouse;
  std::uint32_t randNext = 1;
  // Real time only (null in virtual time):
  HostTime* host = nullptr;
  std::int64_t hostEpoch = 0;  // host time (ns) of PC time 0
  Ticks hostSeen = 0;          // PC time the host clock is known to have reached
  Ticks hostLate = 0;          // how late the host's last wake-up was: excused
};

extern Machine m;
extern UC* const videoMemory;  // kScreenBytes at A000h:0000h

// Everything due at or before m.now: retrace starts (frame hand-over) and,
// in real time, the look at the host clock after boot.
void events();
void updateNextEvent();

// How often the program has touched the PC: each time the clock reaches an
// event (every service that moves the clock goes through advance(), and a
// port access moves it 1 us, so a program that touches the PC at all gets
// here at least once per frame of PC time), and every key poll (which may
// move no time). Counted there and not at every advance(), which a port
// loop makes millions of times a second. The program's thread is its only
// writer (a plain add, no locked instruction); a front end's watchdog
// reads it from another thread (pc::touches) to see a program that never
// comes back.
extern std::atomic<std::uint64_t> touchCount;
inline void touched() { touchCount.store(touchCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

inline void advance(Ticks dt) {
  m.now += dt;
  if (m.now >= m.nextEvent) events();
}

inline void waitNextRetrace() { advance(m.nextRetrace - m.now); }

}  // namespace pc
