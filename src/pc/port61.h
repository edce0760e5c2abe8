// Port 61h, the AT's system control port.
//
// The low four bits are the program's own (speaker gate and data among
// them) and read back as written. Bit 4 reflects the refresh request that
// timer 1 raises for the DRAM: it toggles every 216 cycles of the 14.31818
// MHz base clock (15.0857 us), whatever the program does, so a loop that
// counts its changes measures time without a timer interrupt.
#pragma once
#include <vgademo/types.h>
#include "pc/front_end.h"

namespace pc {

struct SystemControl {
  UC low = 0;  // bits 0..3 as last written

  void write(UC v) { low = UC(v & 0x0F); }
  UC read(Ticks t) const { return UC(low | (((t / kToggleTicks) & 1) ? 0x10 : 0)); }
  // The next time after t at which bit 4 changes.
  static Ticks nextChange(Ticks t) { return (t / kToggleTicks + 1) * kToggleTicks; }
};

}  // namespace pc
