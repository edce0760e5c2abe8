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
#include "pc/front_end.h"

namespace pc {

// The frame's lines as runs of one status each: the status from firstLine
// up to the next run's first line (the last run up to the end of the
// frame). Both the status and the time of its next change come from here.
struct CrtRun {
  int firstLine;
  UC status;
};
inline constexpr CrtRun kCrtRuns[] = {
    {0, 0x00},                     // the picture
    {kBlankFirstLine, 0x01},       // blanked
    {kRetraceFirstLine, 0x09},     // blanked, vertical retrace
    {kRetraceLastLine + 1, 0x01},  // blanked to the end of the frame
};
static_assert(kCrtRuns[0].firstLine == 0);
static_assert(kCrtRuns[1].firstLine > 0 && kCrtRuns[2].firstLine > kCrtRuns[1].firstLine &&
              kCrtRuns[3].firstLine > kCrtRuns[2].firstLine && kCrtRuns[3].firstLine < kLinesPerFrame);

struct Crt {
  Ticks origin = 0;  // PC time of line 0 of frame 0

  UC status(Ticks t) const;
  // The earliest time after t at which status() may change: the start of
  // the next run of lines, or of the next frame.
  Ticks nextChange(Ticks t) const;
  // PC time of the first retrace start after the CRT was restarted at t.
  static Ticks firstRetrace(Ticks t) { return t + Ticks(kRetraceFirstLine) * kLineTicks; }
};

}  // namespace pc
