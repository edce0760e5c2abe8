// Real-time pacing (realtime.cpp), as the scheduler and boot use it. In
// virtual time only a replay's jumps are (useTimeJumps).
#pragma once
#include "pc/front_end.h"

namespace pc {

// At the retrace start `at`: reads the host clock once, sleeps until the
// host reaches `at` when it has not, and catches up where the program's own
// work made PC time late.
void paceRetrace(Ticks at);
// The look at the host at the first access after boot (in virtual time,
// a replay's jump there).
void lookAtHost();
// Virtual time with TimeJumps: the jump the replay has for this point.
void replayJump(TimeJump::Point p);
// The sink that holds the speaker's changes to the host's clock on the way
// to the front end's `to`.
Sink* realTimeSinkTo(Sink* to);

}  // namespace pc
