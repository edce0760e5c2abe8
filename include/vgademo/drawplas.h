// DRAWPLAS: the plasma fractal, drawn by recursive midpoint displacement
// into a screen image. A pixel of 0 counts as not yet computed and every
// value computed is 1..maxColor, so a window of 0s fills completely; the
// four corners are the seeds, set first whatever they held. The same
// arguments on the same image always give the same picture.
//
//   UC* image = static_cast<UC*>(std::calloc(kScreenBytes, 1));
//   DrawPlasma(20, 20, 299, 159, 239, image);   // a 280 x 140 plasma
//   _dPutImage(0, 0, 320, 200, image);          // shown as it is
//   std::free(image);
#pragma once
#include <vgademo/types.h>

// Sets the four corners of the window (x1, y1)..(x2, y2) of the 320 x 200
// image target to odd seed values up to 255, whatever they held and whatever
// maxColor is, then fills the window's other 0 pixels with plasma values
// 1..maxColor (cut to 1..255); a reversed window, one reaching outside
// 320 x 200 or a null target draws nothing.
void DrawPlasma(SI x1, SI y1, SI x2, SI y2, SI maxColor, UC* target);
