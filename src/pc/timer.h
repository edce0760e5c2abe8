// The timer chip (an 8254 PIT) and the BIOS's time of day.
//
// The PIT's input clock is 1.193182 MHz (the 14.31818 MHz base clock / 12).
// The BIOS leaves channel 0 in mode 3, a square wave, with reload 0, which
// the chip takes as 65536: the counter counts down by 2 from 65536 to 0,
// twice per period, and IRQ 0 comes once per period, 18.2065 times a
// second. A program reads the counter by latching it (control word 00h to
// port 43h) and then reading port 40h twice, low byte first.
//
// Each IRQ 0 the BIOS's int 8 handler counts in the tick count at
// 0040:006Ch. At 1800B0h ticks (24 hours) it starts again at 0 and sets the
// midnight flag at 0040:0070h, which int 1Ah AH=00h returns and clears.
//
// On PC time: the refresh toggle at port 61h changes every 18 PIT clocks
// (kToggleTicks), so 3 PIT clocks are exactly 88616 ticks, and the counter
// and the tick count are worked out from PC time in whole numbers.
#pragma once
#include <cstdint>

#include "pc/front_end.h"

namespace pc {

inline constexpr Ticks kTicksPer3PitClocks = 88616;
static_assert(6 * kTicksPer3PitClocks == kToggleTicks);  // 18 PIT clocks
inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;

struct Timer {
  // The tick count as last set: `setCount` at IRQ 0 number `setIrq`;
  // midnights passed since then up to `midnightsSeen` are already reported.
  std::uint32_t setCount = 0;
  std::int64_t setIrq = 0;
  std::int64_t midnightsSeen = 0;
  // Port 40h: the latched count, and which byte the next read gives.
  bool latched = false;
  UI latch = 0;
  bool highNext = false;
};

// PIT clocks since power-on at PC time t.
std::int64_t pitClocks(Ticks t);
// Channel 0's counter at PC time t (65536 reads as 0).
UI pitCounter(Ticks t);
// The tick count at t (0..1800AFh), and whether a midnight passed that
// int 1Ah AH=00h has not reported yet.
std::uint32_t tickCount(Ticks t);
bool midnightFlag(Ticks t);
// Port 43h written / port 40h read, at PC time t.
void pitControl(UC value, Ticks t);
UC pitRead(Ticks t);

}  // namespace pc
