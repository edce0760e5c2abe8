// The I/O bus: port numbers decoded to the units that answer them.
//
// Every access is one ISA bus cycle, 1 us of PC time. A port that nothing
// decodes reads as FFh (the bus floats high) and ignores writes.
#include "pc/machine.h"

namespace pc {
namespace {

UC readPort(UI port, Ticks t) {
  switch (port) {
    case 0x3DA: return m.crt.status(t);
    case 0x61: return m.port61.read(t);
    case 0x3C9: return m.dac.readData();
    case 0x3C7: return m.dac.state();
    case 0x3C8: return m.dac.writeIndex;
    case 0x60: return m.keys.port60;
    case 0x40: return pitRead(t);
    default: return 0xFF;  // nothing answers on the bus
  }
}

}  // namespace

void outp(UI port, UC value) {
  switch (port) {
    case 0x3C8: m.dac.setWriteIndex(value); break;
    case 0x3C7: m.dac.setReadIndex(value); break;
    case 0x3C9: m.dac.writeData(value); break;
    case 0x61: m.port61.write(value); break;
    case 0x20:  // the PIC: a non-specific EOI, or the specific one of IRQ 1
      if (value == 0x20 || value == 0x61) keyboardEoi();
      break;
    case 0x43: pitControl(value, m.now); break;
    default: break;
  }
  advance(kPortTicks);
}

UC inp(UI port) {
  UC v = readPort(port, m.now);
  advance(kPortTicks);
  return v;
}

void waitPort(UI port, UC mask, UC want) {
  if (port != 0x3DA && port != 0x61) {
    while ((inp(port) & mask) != want) {
    }
    return;
  }
  // Polls fall on a 1 us grid from now on; go straight to the first one that
  // sees the wanted value, as the polls before it would. In real time the
  // host may have moved the clock on meanwhile: then poll again from there.
  // Both signals repeat every frame, so a value not seen within two frames
  // never comes (a want with bits outside the mask, or a bit that never
  // changes): then the polls are made one by one, as the loop would make
  // them for ever, and the frames go on being handed over meanwhile.
  for (;;) {
    Ticks t = m.now;
    const Ticks hopeless = m.now + 2 * kFrameTicks;
    for (;;) {
      UC v = port == 0x3DA ? m.crt.status(t) : m.port61.read(t);
      if ((v & mask) == want) break;
      if (t > hopeless) {
        while ((inp(port) & mask) != want) {
        }
        return;
      }
      Ticks change = port == 0x3DA ? m.crt.nextChange(t) : SystemControl::nextChange(t);
      Ticks k = (change - m.now + kPortTicks - 1) / kPortTicks;
      t = m.now + k * kPortTicks;
    }
    advance(t - m.now);  // the polls that saw the old value
    if ((inp(port) & mask) == want) return;
  }
}

}  // namespace pc
