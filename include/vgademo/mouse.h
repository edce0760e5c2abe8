// The mouse driver, int 33h, as programs of the period called it: the
// function number in AX, its arguments in BX, CX and DX, and the answers in
// the same registers. The driver is always installed. In mode 13h its x
// runs over a virtual 640 columns, 0..638 in steps of 2 (the screen column
// is x / 2), and y over the 200 rows. It draws its cursor into video memory
// itself while the cursor is shown, saving the pixels beneath and putting
// them back when the cursor moves or hides: hide it (02h) around drawing
// and show it again (01h) after, or the old pixels come back. Each call
// takes 8 us of PC time, so a loop that only polls the mouse still sees
// frames go by.
//
//   pc::MouseRegs r{0x00, 0, 0, 0};
//   pc::int33(r);                      // reset: AX = FFFFh, BX = buttons
//   r.ax = 0x01; pc::int33(r);         // show the cursor
//   r.ax = 0x03; pc::int33(r);         // BX buttons, CX x, DX y
//   int column = r.cx / 2, row = r.dx; // the pixel under the cursor's tip
#pragma once
#include <vgademo/types.h>

namespace pc {

// The registers int 33h reads and writes, as Turbo C's `union REGS` held them.
struct MouseRegs {
  UI ax, bx, cx, dx;
};

// The mouse driver. AX = 00h resets it (cursor hidden, at 320, 100, ranges
// 0..639 and 0..199, counts cleared) and returns AX = FFFFh, BX = 3 buttons;
// 01h shows the cursor (the internal flag goes up to at most 0, the cursor
// is drawn while it is 0); 02h hides it (the flag goes down); 03h returns
// BX buttons (bit 0 left, 1 right, 2 middle), CX x, DX y; 04h moves to CX,
// DX (clamped into the ranges); 05h and 06h, for button BX (0 left, 1
// right, 2 middle), return AX buttons, BX its presses or releases since the
// last such call (then cleared), CX, DX the position at the last; 07h and
// 08h set the x and y ranges to CX..DX (swapped if reversed; the position
// is clamped into them); 0Bh returns CX, DX the motion in mickeys since the
// last 0Bh (then cleared; 2 per screen pixel each way). Other functions
// leave the registers as they were.
void int33(MouseRegs& r);

}  // namespace pc
