// The BIOS data area at segment 0040h, as peekb reads it: the bytes the
// keyboard and time services keep there, made from the state they are
// kept in (keyboard.h, timer.h). The rest of the area is not modelled and
// reads 0.
#include "pc/machine.h"

namespace pc {
namespace {

constexpr UI kBufferStart = 0x1E;  // the key ring's 16 words, 001Eh..003Dh

UC biosData(UI off, Ticks t) {
  const Keyboard& k = m.keys;
  if (off >= kBufferStart && off < kBufferStart + 2 * KeyBuffer::kSlots) {
    UI w = k.buffer.words[(off - kBufferStart) / 2];
    return (off - kBufferStart) % 2 ? UC(w >> 8) : UC(w & 0xFF);
  }
  if (off >= 0x6C && off <= 0x6F) return UC(tickCount(t) >> (8 * (off - 0x6C)));
  switch (off) {
    case 0x17: return k.flags17;
    case 0x18: return k.flags18;
    case 0x96: return k.flags96;
    case 0x1A: return UC(kBufferStart + 2 * k.buffer.head);  // head, tail: offsets in
    case 0x1C: return UC(kBufferStart + 2 * k.buffer.tail);  // segment 0040h, high byte 0
    case 0x70: return midnightFlag(t) ? 1 : 0;
    case 0x80: return kBufferStart;                          // the ring's start and end
    case 0x82: return UC(kBufferStart + 2 * KeyBuffer::kSlots);
    default: return 0;
  }
}

}  // namespace

// One memory read, costed as a bus cycle like a port access, so that a
// loop polling the tick count reaches the next frame as one polling a
// port does.
UC peekb(UI seg, UI off) {
  UC v = 0;
  if (seg == 0x0040) v = biosData(off, m.now);
  else if (seg == 0xA000 && off < kScreenBytes) v = videoMemory[off];
  advance(kPortTicks);
  return v;
}

}  // namespace pc
