// The capture tool's default keys at the frames the tool presses them, with
// no frame limit: a run of the whole demo.
#pragma once
#include "host/script/scripted_run.h"

namespace bench_support {

struct DefaultKeys : host::ScriptedRun {
  DefaultKeys() { keysAt = host::defaultKeySchedule(); }
};

}  // namespace bench_support
