// TEMBRELDEMO: the picture scene. "dezu0.pcx" falls onto the screen in
// drops, "free.pcx" is stroked over it with its colour 0 transparent, and the
// combined screen ripples away while the palette fades to black.
#include "scenes/tembreldemo.h"

#include <cstdlib>
#include <cstring>

#include <vgademo/tembrel.h>
#include <vgademo/wave.h>
#include <vgademo/glib.h>
#include <vgademo/palette.h>
#include "pcx/pcx.h"

namespace {

// The scene's two pictures on the heap, as the demo held them, freed on
// every way out of the scene: a front end ends the program by unwinding out
// of it at any frame (a stop signal, a capture's last frame).
struct PictureBuffers {
  UC* pic1 = static_cast<UC*>(std::malloc(kScreenBytes));
  UC* pic2 = static_cast<UC*>(std::malloc(kScreenBytes));
  PictureBuffers() = default;
  PictureBuffers(const PictureBuffers&) = delete;
  PictureBuffers& operator=(const PictureBuffers&) = delete;
  ~PictureBuffers() {
    std::free(pic1);
    std::free(pic2);
  }
};

}  // namespace

// The buffers and the palette start as colour 0, so a picture that cannot be
// read shows as black (and "free.pcx" as fully transparent), and with neither
// file the palette is all black. Without both buffers there is nothing to
// show: the scene only leaves its usual end state behind.
void Tembrel() {
  {
    PictureBuffers b;
    if (b.pic1 && b.pic2) {
      UC pal[kPaletteBytes] = {};
      std::memset(b.pic1, 0, kScreenBytes);
      std::memset(b.pic2, 0, kScreenBytes);
      char freeFile[] = "free.pcx";
      char dezuFile[] = "dezu0.pcx";
      LoadPcxToBuffer(freeFile, b.pic2, pal);
      LoadPcxToBuffer(dezuFile, b.pic1, pal);
      _SetPal(reinterpret_cast<char*>(pal));
      tembrel(b.pic1, 5);
      tembrel2(reinterpret_cast<char*>(b.pic2), reinterpret_cast<char*>(b.pic1), 25, 1);
      _dGetImage(0, 0, 320, 200, b.pic1);
      wave(reinterpret_cast<char*>(b.pic1), reinterpret_cast<char*>(pal));
    }
  }
  _dFillScr(0);
  _FillScr(0);
}
