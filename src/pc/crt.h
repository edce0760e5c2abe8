// The CRT controller's status as the CPU sees it at port 3DAh (input status
// register 1).
//
// In mode 13h the VGA scans 449 lines of 800 dots at 25.175 MHz, 70.086
// frames a second. Lines 0..399 carry the picture; from line 400 on the
// display is blanked (bit 0 set), and on lines 412..413 the vertical sync
// pulse runs (bit 3 set, about 63.6 us): the moment programs wait for to
// change the palette without tearing. The CRT runs from power-on and starts
// again at line 0 when the BIOS sets mode 13h.
#pragma once
#include <vgademo/types.h>
#include "pc/pc.h"

namespace pc {

struct Crt {
  Ticks origin = 0;  // PC time of line 0 of frame 0

  UC status(Ticks t) const;
  // The earliest time after t at which status() may change: the start of
  // line 400, 412, 414 or of the next frame.
  Ticks nextChange(Ticks t) const;
  // PC time of the first retrace start after the CRT was restarted at t.
  static Ticks firstRetrace(Ticks t) { return t + Ticks(kRetraceFirstLine) * kLineTicks; }
};

}  // namespace pc
