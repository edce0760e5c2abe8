/*
 * Drives a run frame by frame: frame() writes the trace line, calls take, checks the limit, then
 * enters the input of the following frame. keysNow_ gathers the keys that entered for the coming
 * frame, from the schedule, the script and the host's live input alike. Once stopped_ is set,
 * frames are ignored and keys no longer counted.
 */
#include "host/script/scripted_run.h"

#include <cstdio>

namespace host {

KeySchedule defaultKeySchedule() { return {{700, 1}, {2600, 1}}; }

int pressScheduledKeys(const KeySchedule& keys, std::uint64_t n) {
  auto it = keys.find(n);
  int entered = 0;
  if (it != keys.end())
    for (int i = 0; i < it->second; ++i) entered += pc::pushKey(' ') ? 1 : 0;
  return entered;
}

ScriptedRun::ScriptedRun(KeySchedule keys, std::uint64_t stopAtFrame, TraceOut* trace)
    : keysAt(std::move(keys)), stopAt(stopAtFrame), trace_(trace) {
  if (trace_) trace_->text(kTraceHeader, sizeof kTraceHeader - 1);
}

void ScriptedRun::modeSet(int mode) {
  if (mode == 0x13 && !stopped_) keysNow_ = pressScheduledKeys(keysAt, 0) + applyInput(inputAt, 0, *input);
}

bool ScriptedRun::enter(int code) {
  if (!pc::pushKey(code)) return false;
  if (!stopped_) ++keysNow_;
  return true;
}

bool ScriptedRun::Live::keyMake(int scan, bool extended) {
  if (!pcInput().keyMake(scan, extended)) return false;
  if (!run->stopped_) ++run->keysNow_;
  return true;
}
void ScriptedRun::Live::keyBreak(int scan, bool extended) { pcInput().keyBreak(scan, extended); }
void ScriptedRun::Live::mouseMoveTo(int x, int y) { pcInput().mouseMoveTo(x, y); }
void ScriptedRun::Live::mouseButtons(unsigned buttons) { pcInput().mouseButtons(buttons); }
void ScriptedRun::Live::jumpTime(std::int64_t ticks) { pcInput().jumpTime(ticks); }
void ScriptedRun::Live::releaseKeys() { pcInput().releaseKeys(); }

void ScriptedRun::frame(const pc::Frame& f) {
  if (stopped_) return;
  // Frame numbers start at 0, so a traceFrames_ of 2 traces frames 0 and 1.
  if (trace_ && f.number < traceFrames_) {
    char line[TraceLines::kLongestLine];
    trace_->text(line, std::size_t(lines_.write(line, f, keysNow_) - line));
  }
  int keys = keysNow_;
  keysNow_ = 0;  // the keys the front end enters from here count for the next frame
  take(f, keys);
  frames_ = f.number + 1;
  if (f.number >= stopAt) {
    // Set before stop(), which may throw or not come back.
    stopped_ = true;
    stop();
    return;
  }
  // Added, not assigned, to keep the keys that entered while take ran.
  keysNow_ += pressScheduledKeys(keysAt, f.number + 1) + applyInput(inputAt, f.number + 1, *input);
}

std::string summaryLine(std::uint64_t frames, double pcSeconds, double hostSeconds, bool stopped) {
  char line[160];
  // A host time of zero gives speed 0 instead of a division by zero; 10 PC seconds in 0.5 host
  // seconds give 20x.
  double speed = hostSeconds > 0 ? pcSeconds / hostSeconds : 0;
  std::snprintf(line, sizeof line, "%llu frames, %.3f PC seconds, %.3f host seconds, %.0fx real time%s\n",
                static_cast<unsigned long long>(frames), pcSeconds, hostSeconds, speed,
                stopped ? " (stopped at --max-frames)" : "");
  return line;
}

}  // namespace host
