// The C runtime's services that touch the machine: the generator, the
// speaker and the millisecond wait.
#include "pc/machine.h"

namespace pc {

// The portable generator of the C standard, as the period runtimes had it.
int rand() {
  m.randNext = m.randNext * 1103515245u + 12345u;
  return int((m.randNext / 65536u) % 32768u);
}

// The speaker's tone is timer 2's square wave gated through port 61h; the
// front end plays it.
void sound(UI hz) {
  if (m.sink) m.sink->speaker(hz);
}

void nosound() {
  if (m.sink) m.sink->speaker(0);
}

void delay(UI ms) { advance(Ticks(ms) * 1000 * kTicksPerUs); }

}  // namespace pc
