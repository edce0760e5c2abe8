// The PIT's channel 0 and the BIOS's time of day (int 1Ah), both worked out
// from PC time when they are read: nothing runs at each IRQ 0, so a timer
// costs the machine nothing until a program looks at it.
#include "pc/timer.h"

#include "pc/machine.h"

namespace pc {
namespace {

constexpr std::int64_t kPitPeriod = 65536;  // reload 0, mode 3

std::int64_t irqsAt(Ticks t) { return pitClocks(t) / kPitPeriod; }
// Ticks counted since the count was last set, from the count set then.
std::int64_t ticksSinceSet(Ticks t) { return std::int64_t(m.timer.setCount) + (irqsAt(t) - m.timer.setIrq); }

}  // namespace

std::int64_t pitClocks(Ticks t) {
  // Split so that the product cannot overflow, however long the PC runs.
  return t / kTicksPer3PitClocks * 3 + t % kTicksPer3PitClocks * 3 / kTicksPer3PitClocks;
}

// Mode 3 with an even reload counts 65536, 65534, ... 2 in each half of the
// square wave; 65536 does not fit in 16 bits and reads as 0.
UI pitCounter(Ticks t) { return UI(kPitPeriod - 2 * (pitClocks(t) % (kPitPeriod / 2))); }

std::uint32_t tickCount(Ticks t) { return std::uint32_t(ticksSinceSet(t) % kTicksPerDay); }

bool midnightFlag(Ticks t) { return ticksSinceSet(t) / kTicksPerDay > m.timer.midnightsSeen; }

// Control word 00h is channel 0's counter latch. A latch already held is
// kept until both its bytes are read, as the chip does. The other control
// words would reprogram a channel: channel 0 stays as the BIOS set it.
void pitControl(UC value, Ticks t) {
  if (value != 0x00 || m.timer.latched) return;
  m.timer.latch = pitCounter(t);
  m.timer.latched = true;
  m.timer.highNext = false;
}

// Reads alternate low byte, high byte (the BIOS's access mode 3), of the
// latch while one is held and of the running counter otherwise.
UC pitRead(Ticks t) {
  UI v = m.timer.latched ? m.timer.latch : pitCounter(t);
  UC b = m.timer.highNext ? UC(v >> 8) : UC(v & 0xFF);
  if (m.timer.highNext) m.timer.latched = false;
  m.timer.highNext = !m.timer.highNext;
  return b;
}

// AH = 00h: CX:DX the tick count, AL the midnight flag, which the read
// clears. AH = 01h: sets the count to CX:DX (a count of a day or more is
// taken modulo a day) and clears the flag. Each call is one bus cycle.
UI int1a(UI ax, UI& cx, UI& dx) {
  UI result = ax;
  switch (ax >> 8) {
    case 0x00: {
      std::uint32_t count = tickCount(m.now);
      bool midnight = midnightFlag(m.now);
      m.timer.midnightsSeen = ticksSinceSet(m.now) / kTicksPerDay;
      cx = UI(count >> 16);
      dx = UI(count & 0xFFFF);
      result = UI(midnight ? 1 : 0);
      break;
    }
    case 0x01:
      m.timer.setCount = ((std::uint32_t(cx) << 16) | dx) % kTicksPerDay;
      m.timer.setIrq = irqsAt(m.now);
      m.timer.midnightsSeen = 0;
      result = 0;
      break;
    default:
      break;  // the clock chip's services are not modelled
  }
  advance(kPortTicks);
  return result;
}

SL biostime(int cmd, SL newtime) {
  UI cx = 0, dx = 0;
  if (cmd == 1) {
    cx = UI(std::uint32_t(newtime) >> 16);
    dx = UI(std::uint32_t(newtime) & 0xFFFF);
    int1a(0x0100, cx, dx);
    return 0;
  }
  int1a(0x0000, cx, dx);
  return SL((std::uint32_t(cx) << 16) | dx);
}

}  // namespace pc
