// The event scheduler: what falls due as PC time moves. Every service that
// moves the clock goes through advance() (machine.h), which comes here once
// PC time reaches the next event: a retrace start, where the frame of that
// moment is handed to the sink (and, in real time, the host is met), or the
// look at the host after boot. Events due at one access are taken in the
// order of their times, so that a long wait hands over every frame it
// crosses, none lost.
#include <algorithm>

#include "pc/machine.h"
#include "pc/realtime.h"

namespace pc {
namespace {

void handOver(Ticks at) {
  ++m.retraces;
  if (m.host) paceRetrace(at);
  else if (m.jumps) replayJump(TimeJump::Retrace);  // a replay: the live session's jump here
  if (m.mode != 0x13) return;
  Frame f{m.frames++, at, videoMemory, m.dac.rgb, m.dac.dataWrites};
  m.dac.dataWrites = 0;
  if (m.sink) m.sink->frame(f);
}

}  // namespace

void updateNextEvent() { m.nextEvent = std::min(m.nextRetrace, m.nextSync); }

void events() {
  touched();
  for (;;) {
    // The look after boot comes before a retrace due at the same access.
    if (m.now >= m.nextSync && m.nextSync <= m.nextRetrace) {
      lookAtHost();
      continue;
    }
    if (m.now >= m.nextRetrace) {
      Ticks at = m.nextRetrace;
      m.nextRetrace += kFrameTicks;
      updateNextEvent();
      handOver(at);
      continue;
    }
    break;
  }
  updateNextEvent();
}

}  // namespace pc
