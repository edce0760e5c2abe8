// Where the picture goes in a host's output: the CRT showed 320x200 on a
// 4:3 tube, so the picture fills the largest 4:3 area of the window or
// canvas, centred, with black bars beside or above it. On the way there it
// is blown up by a whole factor with nearest filtering, then scaled
// smoothly into the area.
#pragma once

namespace host {

struct Area {
  int x, y, w, h;  // in output pixels
};

struct Layout {
  Area area;
  int prescale;  // the nearest-filtered blow-up before the smooth scaling
};

// The cap on the blow-up. Where a GPU draws the picture, the blown-up frame
// is a render target of 320k x 200k; at 6 that is 1920x1200, within the
// 2048-pixel textures that every renderer SDL drives offers, and cheap to
// fill each frame even for SDL's software renderer. Only areas more than
// 1200 rows high then scale up a little at the smooth step, which softens
// the pixels' edges over about two output pixels at that size.
inline constexpr int kMaxPrescale = 6;

// The 4:3 area centred in an output of w x h, and the smallest factor k >= 1
// with 200k at least the area's height (at most maxPrescale). The smooth
// scaling then only shrinks: every VGA pixel keeps its edges, softened over
// one output pixel at most. An empty output gives an empty area.
Layout layoutFor(int w, int h, int maxPrescale = kMaxPrescale);

}  // namespace host
