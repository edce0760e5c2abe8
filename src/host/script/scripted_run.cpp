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
  if (mode == 0x13 && !stopped_) keysNow_ = pressScheduledKeys(keysAt, 0) + applyInput(inputAt, 0, scheduled());
}

bool ScriptedRun::enter(int code) {
  // A record holds keys, not characters: the character's key as a press
  // (with Shift where the US layout needs it), which enters the same word.
  if (record && code > 0 && code < 128) {
    KeyStroke k = strokeFor(char(code));
    if (k.key) record->typed(k.key, k.shift);
    else if (code <= 26) record->typed(findKey(std::string(1, char('a' + code - 1))), false, true);  // Ctrl+letter
  }
  if (!pc::pushKey(code)) return false;
  if (!stopped_) ++keysNow_;
  return true;
}

bool ScriptedRun::Live::keyMake(int scan, bool extended) {
  if (run->record) run->record->keyMake(scan, extended);
  if (!pcInput().keyMake(scan, extended)) return false;
  if (!run->stopped_) ++run->keysNow_;
  return true;
}
void ScriptedRun::Live::keyBreak(int scan, bool extended) {
  if (run->record) run->record->keyBreak(scan, extended);
  pcInput().keyBreak(scan, extended);
}
void ScriptedRun::Live::mouseMoveTo(int x, int y) {
  if (run->record) run->record->mouseMoveTo(x, y);
  pcInput().mouseMoveTo(x, y);
}
void ScriptedRun::Live::mouseButtons(unsigned buttons) {
  if (run->record) run->record->mouseButtons(buttons);
  pcInput().mouseButtons(buttons);
}
void ScriptedRun::Live::releaseKeys() {
  if (run->record) run->record->releaseKeys();
  pcInput().releaseKeys();
}

bool ScriptedRun::Recording::keyMake(int scan, bool extended) {
  run->record->keyMake(scan, extended);
  return run->input->keyMake(scan, extended);
}
void ScriptedRun::Recording::keyBreak(int scan, bool extended) {
  run->record->keyBreak(scan, extended);
  run->input->keyBreak(scan, extended);
}
void ScriptedRun::Recording::mouseMoveTo(int x, int y) {
  run->record->mouseMoveTo(x, y);
  run->input->mouseMoveTo(x, y);
}
void ScriptedRun::Recording::mouseButtons(unsigned buttons) {
  run->record->mouseButtons(buttons);
  run->input->mouseButtons(buttons);
}

void ScriptedRun::frame(const pc::Frame& f) {
  if (stopped_) return;
  if (trace_ && f.number < traceFrames_) {
    char line[TraceLines::kLongestLine];
    trace_->text(line, std::size_t(lines_.write(line, f, keysNow_) - line));
  }
  if (record) {
    record->shown(f.number, f.video, f.dac);
    record->stampFrom(f.number + 1);  // what the front end passes on now, a script gives at frame n+1's start
  }
  if (checks) check(f);
  int keys = keysNow_;
  keysNow_ = 0;  // the keys the front end enters from here count for the next frame
  take(f, keys);
  frames_ = f.number + 1;
  if (f.number >= stopAt) {
    stopped_ = true;
    stop();
    return;
  }
  keysNow_ += pressScheduledKeys(keysAt, f.number + 1) + applyInput(inputAt, f.number + 1, scheduled());
}

void ScriptedRun::check(const pc::Frame& f) {
  auto it = checks->find(f.number);
  if (it == checks->end() || diverged_) return;
  std::pair<std::uint32_t, std::uint32_t> got{checkCrc_(f.video), crc32(f.dac, kPaletteBytes)};
  if (got == it->second) ++checked_;
  else diverged_ = Divergence{f.number, it->second, got};
}

std::string summaryLine(std::uint64_t frames, double pcSeconds, double hostSeconds, bool stopped) {
  char line[160];
  double speed = hostSeconds > 0 ? pcSeconds / hostSeconds : 0;
  std::snprintf(line, sizeof line, "%llu frames, %.3f PC seconds, %.3f host seconds, %.0fx real time%s\n",
                static_cast<unsigned long long>(frames), pcSeconds, hostSeconds, speed,
                stopped ? " (stopped at --max-frames)" : "");
  return line;
}

}  // namespace host
