// FLAME: the flame field, a rectangle of heat values that burns upward.
//
// Each step moves the heat one row up, averaged with its neighbours and
// cooled, and puts fresh random heat into the two bottom rows. The field is
// treated as one linear run of bytes, so the cells at the row ends take
// their neighbours from the rows above and below: cheaper than edge cases,
// and invisible once the fire burns.
#include <vgademo/flame.h>

#include <cstddef>
#include <cstdlib>

#include "effects/flame_internal.h"
#include <vgademo/public.h>
#include <vgademo/pc.h>

UC* _FlameBuff = nullptr;
SI flame::dt[2] = {0, 0};
SI flame::delta = 0;

using flame::delta;
using flame::dt;

namespace {

// closeFlame leaves _FlameBuff pointing at the released block, so whether a
// block is held, and how large it is, is kept here: makeFlame works only on
// a held block and never past its end.
bool held = false;
std::size_t heldSize = 0;

// A byte of the field, or 0 past its end. The cooling pass reads up to two
// rows below the bottom row; those cells count as cold.
inline unsigned cell(const UC* b, std::size_t off, std::size_t size) {
  return off < size ? b[off] : 0u;
}

// The average of four cells, cooled by 2 and floored at 0.
inline UC cool(unsigned s) {
  unsigned v = s >> 2;
  if (v) --v;
  if (v) --v;
  return UC(v);
}

void coolingPass(UC* b, std::size_t xs, std::size_t size) {
  // Every read lies above every earlier write, so the pass sees the field
  // as it was before it, without a copy. Up to size - xs all reads lie
  // inside the field; the last xs steps (the two rows that seeding then
  // replaces) read past the bottom.
  std::size_t p = xs;
  for (; p < size - xs; ++p) b[p - xs] = cool(unsigned(b[p - 1]) + b[p] + b[p + 1] + b[p + xs]);
  for (; p < xs + size; ++p)
    b[p - xs] = cool(cell(b, p - 1, size) + cell(b, p, size) + cell(b, p + 1, size) +
                     cell(b, p + xs, size));
}

// Two rand() calls per segment (spread, then base), then per column a coin
// and, when it succeeds, the seed value. A column the coin fails repeats the
// seed before it, even from an earlier segment or call.
//
// Fields wider than 404 columns wrap the 16-bit segment bounds, so some
// columns come out negative: their two bytes land where the linear offsets
// put them, column -n being the n-th cell from the end of the row above. Only
// a byte whose offset falls outside the field is not stored.
void seedBottomRows(UC* b, SI xs, SI ys, std::size_t size) {
  const SI z = SI(xs / 5);
  const long row1 = long(xs) * (ys - 2), row2 = row1 + xs;
  auto store = [&](long off) {
    if (off >= 0 && std::size_t(off) < size) b[off] = UC(delta);
  };
  for (SI k = 1; k <= z; ++k) {
    dt[0] = SI((SL(pc::rand()) * 20 / 32768) * 5);
    dt[1] = SI((SL(pc::rand()) * 20 / 32768) * 5 + 70);
    const SI hi = flame::segmentStart(xs, k);
    for (SI j = flame::segmentStart(xs, SI(k - 1)); j < hi; ++j) {
      if (SL(pc::rand()) * 10 / 32768 < 5) delta = SI(SL(pc::rand()) * dt[0] / 32768 + dt[1]);
      store(row1 + j);
      store(row2 + j);
    }
  }
}

}  // namespace

// The 16-bit product of the period code: up to xs = 404 the segments cover
// columns 0..xs-1 exactly once; in wider fields the product wraps.
SI flame::segmentStart(SI xs, SI k) {
  const SI z = SI(xs / 5);
  return z > 0 ? SI(SI(xs * k) / z) : SI(0);
}

void flame::reset() {
  if (held) std::free(_FlameBuff);
  held = false;
  heldSize = 0;
  _FlameBuff = nullptr;
  dt[0] = dt[1] = 0;
  delta = 0;
}

// A failed heap request leaves _FlameBuff null and no field held. A block
// still held is released first, so a second open does not leak it.
void openFlame(UI size) {
  if (held) std::free(_FlameBuff);
  _FlameBuff = static_cast<UC*>(std::malloc(size ? size : 1));
  held = _FlameBuff != nullptr;
  heldSize = held ? size : 0;
  if (held) _MemSet(_FlameBuff, 0, size);
}

void closeFlame() {
  if (held) std::free(_FlameBuff);
  held = false;
  heldSize = 0;
}

// A field narrower than 5 columns, lower than 2 rows or larger than the
// block held is left alone, as is a field whose block could not be had.
void makeFlame(SI xs, SI ys) {
  if (!_FlameBuff) openFlame(kScreenBytes);
  if (!held || xs < 5 || ys < 2) return;
  const std::size_t size = std::size_t(xs) * std::size_t(ys);
  if (size > heldSize) return;
  coolingPass(_FlameBuff, std::size_t(xs), size);
  seedBottomRows(_FlameBuff, xs, ys, size);
}
