// Drawing, blocks, characters, text, palette and effect routines called with
// arbitrary arguments, in arbitrary order. Every buffer handed over is a heap
// block of exactly the size the routine may touch, and video memory and
// _VBuff are blocks of their own, so the address sanitizer reports any byte
// read or written outside them. Beside that the fuzzer keeps a byte model of
// both screen targets: the primitives are checked against it byte for byte,
// and a routine without a model may change only the targets it draws on.
// Every input starts on a fresh PC with fresh module state, so each finding
// replays from its file alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <vgademo/drawplas.h>
#include <vgademo/flame.h>
#include <vgademo/rotplas.h>
#include <vgademo/tembrel.h>
#include <vgademo/wave.h>
#include <vgademo/glib.h>
#include <vgademo/public.h>
#include "effects/flame_internal.h"
#include "effects/wave_internal.h"
#include "oracle.h"
#include <vgademo/palette.h>
#include "pc/front_end.h"
#include "support/draw_model.h"
#include <vgademo/hanout.h>

namespace {

using oracle::expect;
using oracle::expectSame;
using Palette = std::array<UC, kPaletteBytes>;

// An exact heap block, filled from the input (zeros once the input runs out).
class Block {
 public:
  // The parentheses after new UC[n] zero the bytes. A block of size 0 still has a pointer to hand
  // over, but no byte behind it may be touched, so empty images and texts are checked as strictly
  // as full ones.
  explicit Block(std::size_t n) : n_(n), p_(new UC[n]()) {}
  Block(std::size_t n, FuzzedDataProvider& in) : Block(n) {
    // ConsumeBytes returns fewer than n bytes when the input runs short, so the copy goes by
    // bytes.size() and the tail keeps its zeros. The test for empty keeps a possibly null source
    // pointer away from memcpy.
    std::vector<UC> bytes = in.ConsumeBytes<UC>(n);
    if (!bytes.empty()) std::memcpy(p_.get(), bytes.data(), bytes.size());
  }
  // A deep copy into a block of its own. The checks rely on this to keep a "before" picture that
  // the routine under test cannot reach.
  Block(const Block& o) : Block(o.n_) {
    if (n_) std::memcpy(p_.get(), o.p_.get(), n_);
  }
  Block& operator=(const Block&) = delete;
  UC* data() { return p_.get(); }
  const UC* data() const { return p_.get(); }
  char* chars() { return reinterpret_cast<char*>(p_.get()); }
  UC& operator[](std::size_t i) { return p_[i]; }
  UC operator[](std::size_t i) const { return p_[i]; }
  std::size_t size() const { return n_; }

 private:
  std::size_t n_;
  std::unique_ptr<UC[]> p_;
};

// One instance serves every input of the process, so reset() has to put back whatever a step can
// change here. The two models keep their kScreenBytes size throughout; vbuffHeld tells whether
// _VBuff exists and its model counts.
struct State {
  std::vector<UC> video = std::vector<UC>(kScreenBytes);  // model of video memory
  std::vector<UC> vbuff = std::vector<UC>(kScreenBytes);  // model of _VBuff
  bool vbuffHeld = false;
  bool flameHeld = false;
  std::size_t flameSize = 0;
  int slowLeft = 0;  // effects that take milliseconds: one per input
} s;

// Asking spends the budget: reset() sets it to 1, the first call gives true, and every later call
// in the same input gives false. Ask only once the slow effect has really been chosen.
bool slowAllowed() { return s.slowLeft-- > 0; }

// Screen-sized values most of the time, any 16-bit value otherwise.
SI arg(FuzzedDataProvider& in) {
  // The range -16..400 straddles both screen edges, 320 and 200, so clipping is met often. The
  // other branch brings in the extremes where 16-bit sums wrap.
  return in.ConsumeBool() ? SI(in.ConsumeIntegralInRange(-16, 400)) : in.ConsumeIntegral<SI>();
}

// Null means that the buffer form is called with no buffer held. Callers then skip the model
// update, and the call is still made, so a stray write to video memory shows at the next check.
UC* modelTarget(bool d) { return d ? s.video.data() : (s.vbuffHeld ? s.vbuff.data() : nullptr); }

void checkTargets() {
  expectSame(s.video.data(), pc::video(), kScreenBytes, "video memory against the model");
  if (s.vbuffHeld) expectSame(s.vbuff.data(), _VBuff, kScreenBytes, "_VBuff against the model");
}

// A routine without a byte model: what was modelled so far must hold before
// it runs, and the model takes what it leaves on the targets it may draw on.
// Any other change shows at the next check.
template <class F>
void unmodelled(bool video, bool vbuff, F&& op) {
  // This check has to come before op(). The copies below overwrite the model, and a difference
  // left by an earlier primitive would vanish into it unnoticed.
  checkTargets();
  op();
  if (video) std::memcpy(s.video.data(), pc::video(), kScreenBytes);
  // vbuffHeld is read after op() has run, so an operation that frees the buffer must pass vbuff as
  // false, as modes() does.
  if (vbuff && s.vbuffHeld) std::memcpy(s.vbuff.data(), _VBuff, kScreenBytes);
}

Palette dacNow() {
  Palette p;
  std::memcpy(p.data(), pc::dac(), kPaletteBytes);
  return p;
}

// The DAC keeps six bits of each component.
void loadEntries(Palette& dac, const UC* pal, int first, int last) {
  // Both ends are included: entries 2 to 3 are bytes 6..11. A first above last loads nothing. The
  // caller clamps to 0..255, since the index is not checked here. The mask turns a component of
  // 200 into 8.
  for (int k = 3 * first; k < 3 * (last + 1); ++k) dac[k] = UC(pal[k] & 0x3F);
}

void expectDac(const Palette& want, const char* what) { expectSame(want.data(), pc::dac(), kPaletteBytes, what); }

void reset() {
  // Closing comes before the boot, while the previous input's PC and buffer are still in place;
  // _Init0x13 below then obtains a new buffer on the new PC.
  _Close0x13();  // releases the previous input's buffer
  closeFlame();
  // flames() takes a null _FlameBuff to mean that makeFlame will open a buffer by itself, so the
  // pointer must not carry over from the last input.
  _FlameBuff = nullptr;
  pc::boot(pc::Clock::Virtual);
  _Init0x13();
  expect(_VBuff != nullptr, "_Init0x13 obtains the buffer");
  s.vbuffHeld = true;
  // Both models start black. Nothing compares them here; the first checkTargets() does, and so
  // also verifies that a fresh PC and a new buffer start at zero.
  std::memset(s.video.data(), 0, kScreenBytes);
  std::memset(s.vbuff.data(), 0, kScreenBytes);
  s.flameHeld = false;
  s.flameSize = 0;
  s.slowLeft = 1;
  flame::delta = 0;
  flame::dt[0] = flame::dt[1] = 0;
  // Opens the palette filter to all entries. filters() narrows this range, and nearest() calls
  // filter without setting it, so a range left over from another input would change the replay.
  maskPalette(0, 255);
  // ripple() calls makeSineTable only on some runs, so the table needs a known content for dHWave
  // to behave the same when the input is replayed.
  std::memset(_SinTable, 0, sizeof _SinTable);
  _x = _y = 0;
  _BkColor = SC(-3);  // 253
  _MCFlag = 0;
}

// --- Screen primitives, blocks, characters -------------------------------------

void primitives(FuzzedDataProvider& in) {
  // True picks the _d form, which draws on video memory, false the form for _VBuff. The model is
  // updated right after each call but not compared here: a mismatch surfaces at the next
  // checkTargets(), in unmodelled() or at the end of the input.
  const bool d = in.ConsumeBool();
  const SI x = arg(in), y = arg(in), n = arg(in);
  const UC c = in.ConsumeIntegral<UC>();
  UC* m = modelTarget(d);
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      (d ? _dPutPixel : _PutPixel)(x, y, c);
      if (m) model::put(m, model::offsetOf(x, y), c);
      break;
    case 1:
      (d ? _dDrawHLine : _DrawHLine)(x, y, n, c);
      if (m) model::hLine(m, x, y, n, c);
      break;
    case 2:
      (d ? _dDrawVLine : _DrawVLine)(x, y, n, c);
      if (m) model::vLine(m, x, y, n, c);
      break;
    case 3:
      (d ? _dFillScr : _FillScr)(c);
      if (m) std::memset(m, c, kScreenBytes);
      break;
    case 4:
      _VBuffToScr();
      // With no buffer held the video model stays as it is, so the next check demands that the
      // copy left video memory alone.
      if (s.vbuffHeld) s.video = s.vbuff;
      break;
    default:
      // Here x and y are the first and last row of the copy, in either order and possibly off the
      // screen. model::copyRows gets the same raw values and must settle them in the same way.
      _VBuffToScrP(x, y);
      if (s.vbuffHeld) model::copyRows(s.video.data(), s.vbuff.data(), x, y);
      break;
  }
}

void blocks(FuzzedDataProvider& in) {
  const bool d = in.ConsumeBool(), put = in.ConsumeBool();
  const SI x = arg(in), y = arg(in);
  const SI xl = SI(in.ConsumeIntegralInRange(-3, 330)), yl = SI(in.ConsumeIntegralInRange(-3, 210));
  // Both sizes are tested before the multiplication: -3 by -3, converted to size_t, would wrap
  // round to a product of 9 bytes. Any size of 0 or less gets an empty block, so the routine may
  // not touch a single byte of it.
  Block blk(xl > 0 && yl > 0 ? std::size_t(xl) * std::size_t(yl) : 0, in);
  UC* m = modelTarget(d);
  if (put) {
    (d ? _dPutImage : _PutImage)(x, y, xl, yl, blk.data());
    if (m) model::putImage(m, x, y, xl, yl, blk.data());
  } else {
    // The expected result starts as a copy of the block, not as zeros. Bytes that the model does
    // not fill must therefore come back unchanged, and with no buffer held that goes for the whole
    // block.
    Block want(blk);
    if (m) model::getImage(m, x, y, xl, yl, want.data());
    (d ? _dGetImage : _GetImage)(x, y, xl, yl, blk.data());
    expectSame(want.data(), blk.data(), blk.size(), "block read from a target");
  }
}

void characters(FuzzedDataProvider& in) {
  using Put = void (*)(SI, SI, UC, SC*);
  static constexpr Put kForms[2][2][2] = {  // [video][8x10][multi-colour]
      {{_PutChar8x8, _PutChar8x8M}, {_PutChar8x10, _PutChar8x10M}},
      {{_dPutChar8x8, _dPutChar8x8M}, {_dPutChar8x10, _dPutChar8x10M}}};
  const bool d = in.ConsumeBool(), tall = in.ConsumeBool(), multi = in.ConsumeBool();
  const SI x = arg(in), y = arg(in);
  const UC c = in.ConsumeIntegral<UC>();
  // One byte per row of the glyph, 8 or 10 of them. The bools index kForms as 0 or 1, in the order
  // target, height, colour mode.
  Block g(tall ? 10 : 8, in);
  kForms[d][tall][multi](x, y, c, reinterpret_cast<SC*>(g.data()));
  if (UC* m = modelTarget(d)) model::glyph(m, x, y, g.data(), tall ? 10 : 8, 8, c, multi);
}

// --- Text ------------------------------------------------------------------------

void glyphs(FuzzedDataProvider& in) {
  using Put = void (*)(SI, SI, char*, SI);
  static constexpr Put kForms[2][2] = {{put_5x9, put_5x9_mc}, {put_8x10, put_8x10_mc}};
  const bool wide = in.ConsumeBool(), multi = in.ConsumeBool();
  const SI x = arg(in), y = arg(in), color = in.ConsumeIntegral<SI>();
  Block g(wide ? 10 : 9, in);
  kForms[wide][multi](x, y, g.chars(), color);
  // These forms draw straight into video memory, so there is no target to choose. The colour goes
  // in as a full SI, of which the model uses the low byte.
  model::glyph(s.video.data(), x, y, g.data(), wide ? 10 : 9, wide ? 8 : 5, UC(color), multi);
}

// The cursor advance of a Johab string: 9 for a two-byte code (a lead byte
// 80h..FFh, whose second byte may be the terminator), 6 for any other byte.
SI advanceOf(const char* st, std::size_t n) {
  SI w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // An ASCII letter followed by one two-byte code gives 6 + 9 = 15. A lead byte in the last
    // place still counts 9: the extra step of i merely ends the loop.
    const bool twoBytes = UC(st[i]) >= 0x80;
    if (twoBytes) ++i;
    w = SI(w + (twoBytes ? 9 : 6));
  }
  return w;
}

void text(FuzzedDataProvider& in) {
  const SI x = arg(in), y = arg(in);
  const SC color = in.ConsumeIntegral<SC>();
  // The text routines take the background and the multi-colour flag from these globals, so they
  // are set before the call. They stay set for later steps until reset().
  _BkColor = in.ConsumeIntegral<SC>();
  _MCFlag = SC(in.ConsumeIntegralInRange(-1, 2));
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
      const SC ch = in.ConsumeIntegral<SC>();
      _x = x;
      _y = y;
      unmodelled(true, false, [&] { textxy(ch, color); });
      // The cast makes the expected cursor wrap as a 16-bit value does: from x = 32767 it lands at
      // -32763.
      expect(_x == SI(x + 6) && _y == y, "textxy advances the cursor by 6");
      break;
    }
    case 1: {
      const SC cho = in.ConsumeIntegral<SC>(), jung = in.ConsumeIntegral<SC>(), jong = in.ConsumeIntegral<SC>();
      _x = x;
      _y = y;
      unmodelled(true, false, [&] { htextxy(cho, jung, jong, color); });
      expect(_x == SI(x + 9) && _y == y, "htextxy advances the cursor by 9");
      break;
    }
    default: {
      const bool formatted = in.ConsumeBool();
      std::string str = in.ConsumeRandomLengthString(600);
      // The extra byte is the terminator, already zero because the block is zeroed when built.
      // Reading past it leaves the heap block and is reported.
      Block st(str.size() + 1);  // the string as an exact block with its terminator
      std::memcpy(st.data(), str.data(), str.size());
      unmodelled(true, false, [&] {
        // The input's text goes through "%s" and never serves as the format, so a percent sign in
        // it stays plain text.
        if (formatted) gprintf(x, y, color, "%s", st.chars());
        else gputs(x, y, color, st.chars());
      });
      // gprintf draws at most 254 characters of its result.
      std::size_t n = std::strlen(st.chars());
      if (formatted) n = std::min<std::size_t>(n, 254);
      expect(_x == SI(x + advanceOf(st.chars(), n)) && _y == y, "a string advances the cursor by 6 or 9 a character");
      break;
    }
  }
}

// --- Palettes ----------------------------------------------------------------------

void dacLoads(FuzzedDataProvider& in) {
  Block pal(kPaletteBytes, in);
  const SI b = arg(in), e = arg(in);
  // The expectation starts from the DAC as it stands, so entries outside the loaded range are
  // checked for having been left alone.
  Palette want = dacNow();
  // From b = -5 and e = 300 the clamps give 0..255. When b is above e, or the range lies wholly
  // off the palette, loadEntries runs over nothing and the DAC must not change.
  const int first = std::max<int>(b, 0), last = std::min<int>(e, 255);
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: _SetPal(pal.chars()); loadEntries(want, pal.data(), 0, 255); break;
    case 1: _SetPalC(pal.chars()); loadEntries(want, pal.data(), 0, 255); break;
    case 2: _SetPalP(pal.chars(), b, e); loadEntries(want, pal.data(), first, last); break;
    case 3: _SetPalCP(pal.chars(), b, e); loadEntries(want, pal.data(), first, last); break;
    default:
      _GetPal(pal.chars());
      expectSame(want.data(), pal.data(), kPaletteBytes, "_GetPal gives the DAC");
      return;
  }
  expectDac(want, "the DAC after a load");
}

void mixes(FuzzedDataProvider& in) {
  Block p(kPaletteBytes, in), q(kPaletteBytes, in);
  const SI rate = in.ConsumeBool() ? SI(in.ConsumeIntegralInRange(0, 100)) : in.ConsumeIntegral<SI>();
  Block mix(kPaletteBytes);
  makeHalfPalette(p.data(), q.data(), mix.data(), rate);
  // Only rates of 0 to 100 per cent promise a value between the two palettes. Other rates are
  // still run, for their memory accesses and for the comparisons below.
  if (rate >= 0 && rate <= 100)
    for (int k = 0; k < kPaletteBytes; ++k)
      expect(mix[k] >= std::min(p[k], q[k]) && mix[k] <= std::max(p[k], q[k]), "a mix lies between its palettes");
  Palette want{};
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: {
      Block out(p);
      // The output is also the first input here. The result has to match the mix made into a
      // separate block, which fails if a byte is read after it was overwritten.
      makeHalfPalette(out.data(), q.data(), out.data(), rate);
      expectSame(mix.data(), out.data(), kPaletteBytes, "a mix written over pal1");
      break;
    }
    case 1: {
      Block out(q);
      makeHalfPalette(p.data(), out.data(), out.data(), rate);
      expectSame(mix.data(), out.data(), kPaletteBytes, "a mix written over pal2");
      break;
    }
    case 2: {
      Block p0(p), q0(q);
      SetHalfPalette(p.data(), q.data(), rate);
      loadEntries(want, mix.data(), 0, 255);
      expectDac(want, "SetHalfPalette loads the mix");
      expectSame(p0.data(), p.data(), kPaletteBytes, "SetHalfPalette leaves pal1");
      expectSame(q0.data(), q.data(), kPaletteBytes, "SetHalfPalette leaves pal2");
      break;
    }
    case 3:
      SetZeroPlt();
      expectDac(want, "SetZeroPlt blacks out the DAC");
      break;
    default: {
      if (!slowAllowed()) break;
      const SI end = SI(in.ConsumeIntegralInRange(-3, 120)), dly = SI(in.ConsumeIntegralInRange(-5, 100));
      // A negative end means no step is made, so the expectation is the DAC as it was before the
      // call. Otherwise the mix at rate end replaces it, whatever the delay.
      want = dacNow();
      if (end >= 0) {
        makeHalfPalette(p.data(), q.data(), mix.data(), end);
        loadEntries(want, mix.data(), 0, 255);
      }
      Fade(p.chars(), q.chars(), end, dly);
      expectDac(want, "Fade ends on the mix of its last step");
      break;
    }
  }
}

void rotation(FuzzedDataProvider& in) {
  Block pal(kPaletteBytes, in);
  const Block before(pal);
  if (in.ConsumeBool()) {
    RotatePlasma(pal.data());
    // Bytes 3..719 are entries 1..239. Up to byte 716 each takes the byte three further on; the
    // last entry wraps, so byte 717 takes byte 3 and byte 719 takes byte 5.
    for (int k = 3; k < 720; ++k)
      expect(pal[k] == before[k < 717 ? k + 3 : k - 714], "RotatePlasma moves entries 2..239 down by one and 1 to 239");
    for (int k = 720; k < kPaletteBytes; ++k) expect(pal[k] == before[k], "RotatePlasma leaves entries 240..255");
    for (int k = 0; k < 3; ++k) expect(pal[k] == 0, "RotatePlasma blacks entry 0");
    return;
  }
  const SI n = arg(in), start = arg(in), direc = SI(in.ConsumeIntegralInRange(-1, 2));
  rotatePalette(pal.chars(), n, start, direc);
  // Computed in long, since start + n can exceed 16 bits. A negative n puts hi below lo, every
  // byte then counts as outside the run, and the whole palette must stay as it was.
  const long lo = 3L * start, hi = 3L * (long(start) + n);
  for (long k = 0; k < kPaletteBytes; ++k)
    if (k < lo || k >= hi) expect(pal[std::size_t(k)] == before[std::size_t(k)], "rotatePalette changes only its run");
  // Direction 0 is undone by 1 and every other value by 0, so all nonzero directions are expected
  // to turn the same way.
  rotatePalette(pal.chars(), n, start, SI(direc == 0 ? 1 : 0));
  expectSame(before.data(), pal.data(), kPaletteBytes, "a rotation and its reverse restore the palette");
}

void filters(FuzzedDataProvider& in) {
  Block pal(kPaletteBytes, in);
  const Block before(pal);
  const SI bv = arg(in), ev = arg(in);
  const SI op = in.ConsumeIntegral<SI>();
  const SI step = in.ConsumeBool() ? SI(in.ConsumeIntegralInRange(-64, 64)) : in.ConsumeIntegral<SI>();
  maskPalette(bv, ev);
  filter(pal.chars(), op, step);
  for (int k = 0; k < kPaletteBytes; ++k) {
    const int entry = k / 3;
    // Bits 04h, 08h and 10h of op select the three components. Byte 4, for instance, is component
    // 1 of entry 1 and is held to 0..63 only if bit 08h is set.
    if (entry < bv || entry > ev) expect(pal[k] == before[k], "filter changes only PAL_BMASK..PAL_EMASK");
    else if (op & (0x04 << (k % 3))) expect(pal[k] <= 63, "a brightness step ends within 0..63");
  }
  // Holds only when 02h is the sole bit set among the low five. With a brightness bit as well,
  // clamping could lose values that a second pass cannot bring back.
  if ((op & 0x1F) == 0x02) {
    filter(pal.chars(), 0x02, step);
    expectSame(before.data(), pal.data(), kPaletteBytes, "the negative twice restores the palette");
  }
}

// The nearest colour as the search defines it: the lowest index at the
// smallest city-block distance.
ORACLE SI nearestOf(const UC* from, const UC* pal) {
  int best = INT_MAX, chosen = 0;
  for (int j = 0; j < 256; ++j) {
    int d = std::abs(from[0] - pal[3 * j]) + std::abs(from[1] - pal[3 * j + 1]) + std::abs(from[2] - pal[3 * j + 2]);
    // The strict comparison keeps the first of several equal distances. The largest possible
    // distance is 3 * 255 = 765, far below INT_MAX, so the first entry always sets a choice.
    if (d < best) best = d, chosen = j;
  }
  return SI(chosen);
}

void nearest(FuzzedDataProvider& in) {
  Block p1(kPaletteBytes, in), p2(kPaletteBytes, in);
  std::unique_ptr<SI[]> table(new SI[256]);
  if (in.ConsumeBool()) {
    const SI op = in.ConsumeIntegral<SI>(), step = in.ConsumeIntegral<SI>();
    // A separate copy goes through filter alone, which gives the state that makeSpecialPalette
    // must leave in p1. The nearest-colour check below then reads p1 as filtered, so it fits both
    // branches.
    Block filtered(p1);
    filter(filtered.chars(), op, step);
    makeSpecialPalette(p1.data(), p2.data(), op, step, table.get());
    expectSame(filtered.data(), p1.data(), kPaletteBytes, "makeSpecialPalette leaves pal1 filtered");
  } else {
    findNearestColor(p1.chars(), p2.chars(), table.get());
  }
  for (int i = 0; i < 256; ++i)
    expect(table[i] == nearestOf(p1.data() + 3 * i, p2.data()), "findNearestColor picks the nearest colour");
  // Sometimes the table is replaced by arbitrary numbers, so that makeNearestImage also meets
  // entries outside 0..255.
  if (in.ConsumeBool())
    for (int i = 0; i < 256; ++i) table[i] = in.ConsumeIntegral<SI>();
  const UI n = in.ConsumeBool() ? UI(in.ConsumeIntegralInRange(0, 700)) : in.ConsumeIntegral<UI>();
  Block src(n, in), dst(n);
  // The run into a separate block has to come first, because the second one overwrites its own
  // source.
  makeNearestImage(dst.data(), src.data(), table.get(), n);
  makeNearestImage(src.data(), src.data(), table.get(), n);
  expectSame(dst.data(), src.data(), n, "makeNearestImage in place");
}

// --- Effects -------------------------------------------------------------------------

// The plasma reads and writes only its window, and leaves no pixel of a
// window inside the screen at 0.
ORACLE void expectPlasma(const UC* t, const UC* before, SI x1, SI y1, SI x2, SI y2) {
  const bool window = x1 >= 0 && x1 <= x2 && x2 < kScreenW && y1 >= 0 && y1 <= y2 && y2 < kScreenH;
  for (int off = 0; off < kScreenBytes; ++off) {
    const int x = off % 320, y = off / 320;
    // With x1 above x2, or y1 above y2, every pixel satisfies this test, so a reversed window must
    // leave the target untouched.
    if (x < x1 || x > x2 || y < y1 || y > y2) expect(t[off] == before[off], "DrawPlasma stays in its window");
    else if (window) expect(t[off] != 0, "DrawPlasma sets every pixel of its window");
  }
}

void plasma(FuzzedDataProvider& in) {
  const SI x1 = arg(in), y1 = arg(in), x2 = arg(in), y2 = arg(in);
  const SI maxColor = in.ConsumeBool() ? SI(in.ConsumeIntegralInRange(1, 255)) : in.ConsumeIntegral<SI>();
  const int where = in.ConsumeIntegralInRange(0, 2);
  Block own(where == 2 ? kScreenBytes : 0, in);
  UC* t = where == 0 ? pc::video() : where == 1 ? (s.vbuffHeld ? _VBuff : nullptr) : own.data();
  if (!t) return;
  const bool twice = in.ConsumeBool();
  // When the target is the routine's own block both flags are false, so neither screen target may
  // change.
  unmodelled(where == 0, where == 1, [&] {
    Block before(kScreenBytes);
    std::memcpy(before.data(), t, kScreenBytes);
    DrawPlasma(x1, y1, x2, y2, maxColor, t);
    expectPlasma(t, before.data(), x1, y1, x2, y2);
    if (twice) {
      // The block still holds the picture from before the first run, which makes it an identical
      // starting point. Equal results show that the plasma depends on nothing but its arguments
      // and its target.
      DrawPlasma(x1, y1, x2, y2, maxColor, before.data());
      expectSame(t, before.data(), kScreenBytes, "the same plasma twice");
    }
  });
}

void flames(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
      const UI size = in.ConsumeBool() ? UI(in.ConsumeIntegralInRange(0, 20000)) : in.ConsumeIntegral<UI>();
      openFlame(size);
      // Taken from the pointer and not from the request, since opening a buffer of the wanted size
      // may fail.
      s.flameHeld = _FlameBuff != nullptr;
      s.flameSize = size;
      break;
    }
    case 1: {
      const SI xs = in.ConsumeBool() ? SI(in.ConsumeIntegralInRange(-2, 410)) : in.ConsumeIntegral<SI>();
      const SI ys = in.ConsumeBool() ? SI(in.ConsumeIntegralInRange(-2, 300)) : in.ConsumeIntegral<SI>();
      if (!_FlameBuff) s.flameHeld = true, s.flameSize = kScreenBytes;  // makeFlame opens 64000 bytes
      // Called outside unmodelled(), so a flame step that changed video memory or _VBuff would
      // fail the next check.
      for (int n = in.ConsumeIntegralInRange(1, 4); n > 0; --n) makeFlame(xs, ys);
      // Up to 404 columns the seed segments cover the bottom rows exactly
      // once, and each column's two bottom cells get the same seed.
      if (s.flameHeld && xs >= 5 && xs <= 404 && ys >= 2 && std::size_t(xs) * std::size_t(ys) <= s.flameSize) {
        // The start of the last row but one: for 320 x 200 that is byte 63360, with the last row
        // at 63680. The size test above keeps both rows inside the buffer.
        const UC* row = _FlameBuff + std::size_t(xs) * std::size_t(ys - 2);
        for (int j = 0; j < xs; ++j) expect(row[j] == row[j + xs], "both bottom rows hold the seed");
      }
      break;
    }
    default:
      closeFlame();
      s.flameHeld = false;
      break;
  }
}

ORACLE int completeColumns(const UC* screen, const UC* pic) {
  int complete = 0;
  for (int col = 0; col < 320; ++col) {
    int r = 0;
    while (r < 200 && screen[col + 320 * r] == pic[col + 320 * r]) ++r;
    // The run of equal pixels starts at row 0, so r reaches 200 only for a column that matches
    // from top to bottom. The comparison then adds 1.
    complete += r == 200;
  }
  return complete;
}

void reveals(FuzzedDataProvider& in) {
  const SI x = arg(in), y = arg(in);
  const int what = in.ConsumeIntegralInRange(0, 2);
  if (what == 0) {
    Block buf(kScreenBytes, in);
    ReDrawDotLine(x, y, buf.chars());
    model::column(s.video.data(), x, y, buf.data());
    return;
  }
  if (!slowAllowed()) return;
  const SI dly = SI(in.ConsumeIntegralInRange(0, 9));
  Block pic(kScreenBytes, in);
  if (what == 1) {
    unmodelled(true, false, [&] { tembrel(pic.data(), dly); });
    expect(completeColumns(pc::video(), pic.data()) >= 319, "tembrel completes at least 319 columns");
  } else {
    Block second(kScreenBytes, in);
    const SC direc = in.ConsumeIntegral<SC>();
    // No picture is expected of tembrel2. What is checked is that it stays inside its blocks and
    // leaves _VBuff alone.
    unmodelled(true, false, [&] { tembrel2(pic.chars(), second.chars(), dly, direc); });
  }
}

double amplitude(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    // Even amplitudes from 0 to 100. The 0 matters, because ripple() has an exact expectation for
    // that value; the next cases feed the values on which floating-point comparisons and
    // conversions go astray.
    case 0: return 2.0 * in.ConsumeIntegralInRange(0, 50);
    case 1: return std::numeric_limits<double>::quiet_NaN();
    case 2: return std::numeric_limits<double>::infinity();
    case 3: return -std::numeric_limits<double>::infinity();
    default: return in.ConsumeFloatingPoint<double>();
  }
}

void ripple(FuzzedDataProvider& in) {
  Block pic(kScreenBytes, in);
  const Block picBefore(pic);
  // The one-in-eight draw comes first, so the budget for slow effects is not spent when the short
  // dHWave branch runs.
  if (in.ConsumeIntegralInRange(0, 7) == 0 && slowAllowed()) {
    Block pal(kPaletteBytes, in);
    const Block palBefore(pal);
    unmodelled(true, false, [&] { wave(pic.chars(), pal.chars()); });
    expectDac(Palette{}, "wave ends on a black DAC");
    expectSame(palBefore.data(), pal.data(), kPaletteBytes, "wave leaves the palette");
  } else {
    if (in.ConsumeBool()) makeSineTable();
    const double j = amplitude(in);
    const SI px = arg(in), dx = arg(in);
    unmodelled(true, false, [&] { dHWave(j, px, dx, pic.chars()); });
    if (j == 0.0) expectSame(pic.data(), pc::video(), kScreenBytes, "dHWave at amplitude 0 shows the picture unshifted");
  }
  expectSame(picBefore.data(), pic.data(), kScreenBytes, "the ripple leaves its picture");
}

// --- Memory, timing, modes ------------------------------------------------------------

void memory(FuzzedDataProvider& in) {
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 800);
  // The size never exceeds the blocks. When it is smaller, the bytes from size to n must keep
  // their old values; when it equals n, any overrun leaves the heap block.
  const UI size = UI(in.ConsumeIntegralInRange<std::size_t>(0, n));
  Block dst(n, in), src(n, in);
  const Block before(dst);
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
      const UC v = in.ConsumeIntegral<UC>();
      _MemSet(dst.data(), v, size);
      for (std::size_t i = 0; i < n; ++i) expect(dst[i] == (i < size ? v : before[i]), "_MemSet sets size bytes");
      break;
    }
    case 1:
      _MemCpy(dst.data(), src.data(), size);
      for (std::size_t i = 0; i < n; ++i) expect(dst[i] == (i < size ? src[i] : before[i]), "_MemCpy copies size bytes");
      break;
    default: {
      // or_image on blocks of exactly lens bytes, or with a length of 0 or less.
      const SI len = in.ConsumeBool() ? SI(n) : SI(in.ConsumeIntegralInRange(-3, 0));
      Block a(len > 0 ? std::size_t(len) : 0, in), b(len > 0 ? std::size_t(len) : 0, in);
      const Block b0(b);
      or_image(a.chars(), b.chars(), len);
      for (std::size_t i = 0; i < b.size(); ++i) expect(b[i] == (b0[i] | a[i]), "or_image ORs lens bytes");
      break;
    }
  }
}

void timing(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
      const UI ms = in.ConsumeIntegral<UI>();
      const pc::Ticks t0 = pc::now();
      Delay(ms);
      // From 5 up nothing is claimed about the time. Below 5 the virtual clock started in reset()
      // must read the same before and after.
      expect(ms >= 5 || pc::now() == t0, "Delay below 5 reads no port");
      break;
    }
    case 1: beep(in.ConsumeIntegral<SI>(), in.ConsumeIntegral<SI>()); break;
    default: _WaitVert(); break;
  }
}

void modes(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 1)) {
    case 0:
      if (s.vbuffHeld) {
        // vbuffHeld is still true while unmodelled() makes its check, so the buffer is compared
        // one last time before it is freed. The flag is cleared only afterwards.
        unmodelled(true, false, [] { _Close0x13(); });
        s.vbuffHeld = false;
      } else {
        unmodelled(true, false, [] { _Init0x13(); });
        s.vbuffHeld = _VBuff != nullptr;
        // A newly opened buffer is expected to be all zero, whatever the old one held.
        std::memset(s.vbuff.data(), 0, kScreenBytes);
      }
      break;
    default: {
      const SI mode = in.ConsumeIntegral<SI>();
      unmodelled(true, false, [&] { _SetMode(mode); });
      break;
    }
  }
}

void step(FuzzedDataProvider& in) {
  // Of the 19 equal draws, primitives get three and blocks two; timing and modes share the last.
  // Changing the range or the order alters what a saved input replays.
  switch (in.ConsumeIntegralInRange(0, 18)) {
    case 0: case 1: case 2: primitives(in); break;
    case 3: case 4: blocks(in); break;
    case 5: characters(in); break;
    case 6: glyphs(in); break;
    case 7: text(in); break;
    case 8: dacLoads(in); break;
    case 9: mixes(in); break;
    case 10: rotation(in); break;
    case 11: filters(in); break;
    case 12: nearest(in); break;
    case 13: plasma(in); break;
    case 14: flames(in); break;
    case 15: reveals(in); break;
    case 16: ripple(in); break;
    case 17: memory(in); break;
    default: if (in.ConsumeBool()) timing(in); else modes(in); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  reset();
  // An exhausted provider keeps returning the lowest value of each range, so the loop stops there
  // instead of repeating one step. The limit of 64 bounds the time an input can take.
  for (int i = 0; i < 64 && in.remaining_bytes() > 0; ++i) step(in);
  // Modelled steps after the last unmodelled one have not been compared yet; this call covers
  // them.
  checkTargets();
  return 0;
}
