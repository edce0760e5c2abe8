// PUBLIC: small services shared by the effects and scenes.
#include <vgademo/public.h>

#include <cstring>

#include <vgademo/pc.h>

// The period code stored an odd first byte alone and the rest as words; the
// bytes that result are those of a plain ascending fill.
void _MemSet(UC* dest, UC value, UI size) {
  if (size) std::memset(dest, value, size);
}

// For regions that do not overlap (every caller's) this is the period code's
// ascending copy. Overlapping regions are outside the routine's contract;
// memmove gives them a defined result, as if the source were copied out
// first, where an ascending copy would repeat bytes it had just written.
void _MemCpy(UC* dest, UC* src, UI size) {
  if (size) std::memmove(dest, src, size);
}

// Bit 4 of port 61h follows the DRAM refresh requests of timer channel 1 and
// changes state every 15.0857 us. A tick waits for it to read 0, then 1, so
// it ends just after a rising edge: mSec / 5 periods of 30.17 us.
void Delay(UI mSec) {
  for (UI tick = mSec / 5; tick != 0; --tick) {
    pc::waitPort(0x61, 0x10, 0x00);
    pc::waitPort(0x61, 0x10, 0x10);
  }
}

// A tone of herz hertz for dly milliseconds. A frequency below 1 sounds
// nothing and a length below 1 waits nothing.
void beep(SI herz, SI dly) {
  if (herz > 0) pc::sound(UI(herz));
  if (dly > 0) pc::delay(UI(dly));
  pc::nosound();
}
