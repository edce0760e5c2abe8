// Drawing, blocks, characters, text, palette and effect routines called with
// arbitrary arguments. Every buffer handed over is a heap block of exactly
// the size the routine may touch, and video memory is a block of its own, so
// the address sanitizer reports any byte read or written outside them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/drawplas.h"
#include "effects/flame.h"
#include "effects/rotplas.h"
#include "effects/wave.h"
#include "gfx/glib.h"
#include "gfx/public.h"
#include "palette/palette.h"
#include "pc/pc.h"
#include "text/hanout.h"

namespace {

struct Block {
  explicit Block(size_t n, FuzzedDataProvider& in) : bytes(n) {
    for (auto& b : bytes) b = in.ConsumeIntegral<UC>();
  }
  std::vector<UC> bytes;
  UC* data() { return bytes.data(); }
  char* chars() { return reinterpret_cast<char*>(bytes.data()); }
};

void step(FuzzedDataProvider& in) {
  SI x = in.ConsumeIntegral<SI>(), y = in.ConsumeIntegral<SI>();
  SI a = in.ConsumeIntegral<SI>(), b = in.ConsumeIntegral<SI>();
  UC c = in.ConsumeIntegral<UC>();
  switch (in.ConsumeIntegralInRange(0, 27)) {
    case 0: _PutPixel(x, y, c); _dPutPixel(x, y, c); break;
    case 1: _DrawHLine(x, y, a, c); _dDrawHLine(x, y, a, c); break;
    case 2: _DrawVLine(x, y, a, c); _dDrawVLine(x, y, a, c); break;
    case 3: _FillScr(c); _dFillScr(c); _VBuffToScr(); break;
    case 4: _VBuffToScrP(a, b); break;
    case 5: case 6: {  // blocks of exactly xl * yl bytes
      SI xl = SI(in.ConsumeIntegralInRange(-3, 330)), yl = SI(in.ConsumeIntegralInRange(-3, 210));
      Block blk(xl > 0 && yl > 0 ? size_t(xl) * size_t(yl) : 1, in);
      if (in.ConsumeBool()) { _PutImage(x, y, xl, yl, blk.data()); _dPutImage(x, y, xl, yl, blk.data()); }
      else { _GetImage(x, y, xl, yl, blk.data()); _dGetImage(x, y, xl, yl, blk.data()); }
      break;
    }
    case 7: {
      Block g(10, in);
      auto* s = reinterpret_cast<SC*>(g.data());
      _PutChar8x10(x, y, c, s); _PutChar8x10M(x, y, c, s); _dPutChar8x10(x, y, c, s); _dPutChar8x10M(x, y, c, s);
      break;
    }
    case 8: {
      Block g(8, in);
      auto* s = reinterpret_cast<SC*>(g.data());
      _PutChar8x8(x, y, c, s); _PutChar8x8M(x, y, c, s); _dPutChar8x8(x, y, c, s); _dPutChar8x8M(x, y, c, s);
      break;
    }
    case 9: {
      std::string s = in.ConsumeRandomLengthString(600);
      gputs(x, y, SC(c), s.data());
      gprintf(x, y, SC(c), "%s", s.c_str());  // results past 254 characters are cut
      break;
    }
    case 10: _x = x; _y = y; textxy(SC(c & 0x7F), SC(a)); break;
    case 11: _x = x; _y = y; _MCFlag = SC(b); htextxy(SC(c & 31), SC(a & 31), SC(b & 31), SC(c)); break;
    case 12: { Block g(10, in); put_8x10(x, y, g.chars(), a); put_8x10_mc(x, y, g.chars(), a); break; }
    case 13: { Block g(9, in); put_5x9(x, y, g.chars(), a); put_5x9_mc(x, y, g.chars(), a); break; }
    case 14: { Block p(768, in); _SetPal(p.chars()); _SetPalP(p.chars(), a, b); _GetPal(p.chars()); break; }
    case 15: { Block p(768, in); _SetPalCP(p.chars(), a, b); break; }
    case 16: { Block p(768, in), q(768, in), r(768, in); makeHalfPalette(p.data(), q.data(), r.data(), a); break; }
    case 17: { Block p(768, in); rotatePalette(p.chars(), a, b, SI(c)); break; }
    case 18: { Block p(768, in); maskPalette(a, b); filter(p.chars(), SI(c), SI(in.ConsumeIntegral<SI>())); break; }
    case 19: {
      Block p(768, in), q(768, in);
      std::vector<SI> table(256);
      findNearestColor(p.chars(), q.chars(), table.data());
      UI n = in.ConsumeIntegral<UI>();
      Block src(n ? n : 1, in), dst(n ? n : 1, in);
      for (auto& t : table) t = in.ConsumeIntegral<SI>();
      makeNearestImage(dst.data(), src.data(), table.data(), n);
      break;
    }
    case 20: { Block p(768, in), q(768, in); std::vector<SI> t(256); makeSpecialPalette(p.data(), q.data(), a, b, t.data()); break; }
    case 21: { Block p(768, in); RotatePlasma(p.data()); break; }
    case 22: DrawPlasma(x, y, a, b, SI(c), pc::video()); break;
    case 23: {
      Block pic(64000, in);
      dHWave(in.ConsumeFloatingPoint<double>(), a, b, pic.chars());
      break;
    }
    case 24: {
      UI size = in.ConsumeIntegral<UI>();
      openFlame(size);
      makeFlame(SI(in.ConsumeIntegralInRange(-2, 400)), SI(in.ConsumeIntegralInRange(-2, 400)));
      closeFlame();
      break;
    }
    case 25: { Block m(in.ConsumeIntegralInRange(1, 800), in); _MemSet(m.data(), c, UI(m.bytes.size())); break; }
    case 26: Delay(UI(in.ConsumeIntegralInRange(0, 60))); break;
    default: { Block src(100, in), dst(100, in); _MemCpy(dst.data(), src.data(), UI(in.ConsumeIntegralInRange(0, 100))); break; }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    pc::boot(pc::Clock::Virtual);
    _Init0x13();
    return true;
  }();
  (void)ready;
  FuzzedDataProvider in(data, size);
  for (int i = 0; i < 64 && in.remaining_bytes() > 0; ++i) step(in);
  return 0;
}
