// palette: a workshop of the palette routines on a PCX picture. The picture
// (workshop.pcx, beside this file, made by tools/gen_workshop_picture.cpp:
// a hue wheel in entries 0..191 and a grey ramp in 192..255) is loaded with
// LoadPcxToBuffer and shown; then each key press (or four seconds) moves to
// the next stage, each made of the picture's own palette and one routine:
//
//   1. grey (filter opcode 1)          5. the hue wheel rotated each frame
//   2. negative (opcode 2)                (rotatePalette over 0..191)
//   3. red raised by 24 (opcode 4)     6. fade to black, and the end
//   4. nearest colours: the picture remapped (findNearestColor and
//      makeNearestImage) onto a palette of 27 colours, components 0/31/63
//
// Filters change the entries PAL_BMASK..PAL_EMASK; stage 1 greys the wheel
// only (maskPalette(0, 191)) so the grey ramp stays as it was. Every new
// palette is loaded with _SetPalC, at the top of a frame.
//
// A missing picture, or a file that is not a 256-colour 320 x 200 PCX, is
// reported on stderr and on the screen; the workshop then ends on a key or
// after ten seconds.
#include <cstdio>
#include <cstring>

#include <vgademo/glib.h>
#include <vgademo/hanout.h>
#include <vgademo/palette.h>
#include <vgademo/pc.h>
#include <vgademo/pcx.h>
#include <vgademo/run.h>

namespace {

constexpr int kStageFrames = 280;  // four seconds
constexpr int kWheelColors = 192;
UC _Picture[kScreenBytes];
UC _PicturePlt[kPaletteBytes];

// The loader reads any file (it validates nothing), so the header and the
// palette marker are checked first: maker 0Ah, 8 bits in one plane, 320 x
// 200, and 0Ch 769 bytes before the end.
const char* checkPicture(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return "workshop.pcx not found in the current directory";
  UC head[128] = {};
  UC marker = 0;
  bool ok = std::fread(head, 1, sizeof head, f) == sizeof head && std::fseek(f, -769, SEEK_END) == 0 &&
            std::fread(&marker, 1, 1, f) == 1;
  std::fclose(f);
  auto word = [&head](int at) { return head[at] | head[at + 1] << 8; };
  if (!ok || head[0] != 0x0A || head[3] != 8 || head[65] != 1 || word(8) - word(4) != 319 ||
      word(10) - word(6) != 199 || marker != 0x0C)
    return "workshop.pcx is not a 256-colour 320 x 200 PCX picture";
  return nullptr;
}

void showError(const char* why) {
  std::fprintf(stderr, "palette: %s\n", why);
  _MCFlag = 0;
  _BkColor = 8;
  gputs(8, 96, 15, const_cast<char*>(why));
  for (int frame = 0; frame < 700 && !pc::kbhit(); ++frame) _WaitVert();
}

// Shows `pal` for one stage: until a key (read and dropped) or kStageFrames.
// With `rotate`, the hue wheel turns by one entry every frame.
void holdStage(UC* pal, bool rotate) {
  for (int frame = 0; frame < kStageFrames; ++frame) {
    if (rotate) rotatePalette(reinterpret_cast<char*>(pal), kWheelColors, 0, 0);
    _SetPalC(reinterpret_cast<char*>(pal));
    if (pc::kbhit()) {
      pc::getch();
      return;
    }
  }
}

// The picture's palette through one filter on entries b..e.
void filterStage(SI opcode, SI step, SI b, SI e) {
  std::memcpy(_Palette, _PicturePlt, kPaletteBytes);
  maskPalette(b, e);
  filter(reinterpret_cast<char*>(_Palette), opcode, step);
  maskPalette(0, 255);
  holdStage(_Palette, false);
}

// 27 colours: every mix of components 0, 31 and 63; the rest black.
void makeCubePalette(UC* pal) {
  std::memset(pal, 0, kPaletteBytes);
  for (int i = 0; i < 27; ++i) {
    UC* c = pal + 3 * i;
    c[0] = UC(i / 9 * 63 / 2), c[1] = UC(i / 3 % 3 * 63 / 2), c[2] = UC(i % 3 * 63 / 2);
  }
}

void nearestStage() {
  SI table[256];
  makeCubePalette(_Palette);
  findNearestColor(reinterpret_cast<char*>(_PicturePlt), reinterpret_cast<char*>(_Palette), table);
  makeNearestImage(_VBuff, _Picture, table, kScreenBytes);
  _WaitVert();  // picture and palette change in the same retrace
  _VBuffToScr();
  _SetPal(reinterpret_cast<char*>(_Palette));
  holdStage(_Palette, false);
  std::memcpy(_VBuff, _Picture, kScreenBytes);
  _WaitVert();
  _VBuffToScr();
}

}  // namespace

void palette() {
  _Init0x13();
  if (const char* why = checkPicture("workshop.pcx")) {
    showError(why);
  } else {
    LoadPcxToBuffer(const_cast<char*>("workshop.pcx"), _Picture, _PicturePlt);
    SetZeroPlt();
    std::memcpy(_VBuff, _Picture, kScreenBytes);
    _VBuffToScr();
    Fade(reinterpret_cast<char*>(_PicturePlt), reinterpret_cast<char*>(_TmpPlt), 100, 0);
    holdStage(_PicturePlt, false);
    filterStage(1, 0, 0, kWheelColors - 1);
    filterStage(2, 0, 0, 255);
    filterStage(4, 24, 0, 255);
    nearestStage();
    std::memcpy(_Palette, _PicturePlt, kPaletteBytes);
    holdStage(_Palette, true);
    for (int rate = 100; rate >= 0; rate -= 2) SetHalfPalette(_Palette, _TmpPlt, SI(rate));
    _WaitVert();  // the black palette loads after a retrace: let one frame show it
  }
  while (pc::kbhit()) pc::getch();
  _Close0x13();
}

int main(int argc, char** argv) { return vgademo::run(palette, argc, argv); }
