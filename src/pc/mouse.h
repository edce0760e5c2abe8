// The mouse driver.
//
// On the period PC the mouse was a serial or bus device, and a driver
// (MOUSE.COM or MOUSE.SYS, loaded at start-up) turned its motion packets
// into a position and offered it to programs through int 33h. The mouse's
// interrupt moved the position by the motion it reported, in mickeys (about
// 1/200 inch), at the driver's mickey-to-pixel ratio (by default 8 mickeys
// per 8 virtual pixels across, 16 per 8 down), clamped into the ranges the
// program set, and counted every press and release of each button. The
// driver kept a virtual screen of 640 by 200 in mode 13h, so x moved in
// steps of 2 there, and drew its cursor itself: it saved the 16 by 16
// pixels under the cursor, combined them with a screen mask (AND) and a
// cursor mask (XOR), and put the saved pixels back before each move. It
// knew nothing of what the program drew, so the period rule was to hide the
// cursor (function 02h) around drawing and show it again after (01h).
//
// Here the host's pointer plays the mouse: a front end reports its position
// over the picture at each frame start, and the driver follows it (see
// mouse.cpp for how an absolute position becomes motion).
#pragma once
#include <vgademo/mouse.h>

#include "pc/front_end.h"

namespace pc {

// One int 33h call: the interrupt, the driver's dispatch and its return, a
// few dozen instructions on a 386, taken as 8 bus cycles (8 us).
inline constexpr Ticks kMouseCallTicks = 8 * kPortTicks;
inline constexpr int kCursorSize = 16;  // the cursor's masks: 16 rows of 16 bits

struct MouseDriver {
  // The position in the driver's virtual pixels and the ranges it is held in.
  int x = 320, y = 100;
  int minX = 0, maxX = 639, minY = 0, maxY = 199;
  bool called = false;  // the program has called int 33h since power-on
  int flag = -1;  // the internal cursor flag: the cursor is shown while it is 0
  unsigned buttons = 0;  // as the host holds them: bit 0 left, 1 right, 2 middle
  UI presses[3] = {}, releases[3] = {};
  int pressX[3] = {}, pressY[3] = {}, releaseX[3] = {}, releaseY[3] = {};
  UI mickeysX = 0, mickeysY = 0;  // motion since the last read of 0Bh
  // The host's last reported position; motion counts from the second report.
  bool hostKnown = false;
  int hostX = 0, hostY = 0;
  // The cursor as drawn: its top-left pixel on the screen and the pixels
  // it covers, saved before it was drawn (those off the screen unused).
  bool drawn = false;
  int drawnX = 0, drawnY = 0;
  UC under[kCursorSize][kCursorSize] = {};
};

// The video BIOS has set a mode: the screen the cursor was drawn on is gone,
// and the cursor is hidden until the program shows it again.
void mouseModeSet();

}  // namespace pc
