// A run on the virtual PC as a script plays it: keys pressed on a schedule,
// a trace line for every frame, a frame limit, and one summary line at the
// end. The capture tool, the web page's #trace, the tests' recorder and the
// benchmarks all run the program this way, so their frames and keys agree.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "host/script/input_script.h"
#include "host/script/trace_lines.h"
#include "pc/front_end.h"

namespace host {

// Frame number -> how many keys (a space each) enter the keyboard buffer at
// that frame's start.
using KeySchedule = std::map<std::uint64_t, int>;

// The schedule of a run without keys of its own: the first key ends the
// plasma scene after two scrolls of its message, the second ends the flame
// scene after the fire has burnt for a while.
KeySchedule defaultKeySchedule();

// Presses the keys `keys` has for frame n into the PC's keyboard buffer;
// returns how many entered (a full buffer loses the rest, as with the BIOS).
int pressScheduledKeys(const KeySchedule& keys, std::uint64_t n);

// Where a run's trace goes, piece by piece: the header, then a line per
// frame.
class TraceOut {
 public:
  virtual ~TraceOut() = default;
  virtual void text(const char* p, std::size_t n) = 0;
};

// The sink of a scripted run. The keys for frame n enter the buffer just
// after frame n-1 is handed over (frame 0's when mode 13h is entered), so
// that the program finds them at its first look after frame n-1. The input
// events for frame n (an --input file's) go to the PC at the same moment,
// after those keys.
class ScriptedRun : public pc::Sink {
 public:
  KeySchedule keysAt;
  InputSchedule inputAt;
  InputTarget* input = &pcInput();  // where inputAt's actions go
  std::uint64_t stopAt = UINT64_MAX;  // the run stops once this frame is handed over

  ScriptedRun() = default;
  // With `trace`, the header goes out at once and each frame's line as the
  // frame is handed over.
  ScriptedRun(KeySchedule keys, std::uint64_t stopAtFrame, TraceOut* trace = nullptr);

  void modeSet(int mode) override;
  void frame(const pc::Frame& f) final;

  // Only the first n frames get a trace line (a session recorded for its
  // start); all by default.
  void traceFirst(std::uint64_t n) { traceFrames_ = n; }
  // A key from the host's input (not the schedule): into the keyboard
  // buffer, counted in the next frame's trace line with the scheduled ones.
  bool enter(int code);
  // The host's input (not the schedule) as make and break codes and the
  // pointer: into the PC at once, a make counted like enter's key when a
  // word entered the BIOS buffer.
  InputTarget& live() { return live_; }

  std::uint64_t frames() const { return frames_; }  // handed over and taken
  bool stopped() const { return stopped_; }         // stopAt was reached

 protected:
  // Each frame as it is handed over, with the keys that entered at its
  // start, after its trace line and before the limit is looked at.
  virtual void take(const pc::Frame& /*f*/, int /*keys*/) {}
  // Called once, right after frame stopAt. It ends the run by not coming
  // back to the program: the capture tool throws out of it, the web page
  // leaves the program asleep for good. A hook that returns lets the
  // program go on, but the run is over: no frame is taken or traced and no
  // key pressed from then on.
  virtual void stop() {}

 private:
  struct Live : InputTarget {
    ScriptedRun* run;
    explicit Live(ScriptedRun* r) : run(r) {}
    bool keyMake(int scan, bool extended) override;
    void keyBreak(int scan, bool extended) override;
    void mouseMoveTo(int x, int y) override;
    void mouseButtons(unsigned buttons) override;
    void jumpTime(std::int64_t ticks) override;
    void releaseKeys() override;
  } live_{this};
  TraceOut* trace_ = nullptr;
  TraceLines lines_;
  std::uint64_t traceFrames_ = UINT64_MAX;
  int keysNow_ = 0;
  std::uint64_t frames_ = 0;
  bool stopped_ = false;
};

// The line a scripted run ends with: frames, PC seconds, host seconds and
// the speed as a multiple of real time, newline included.
std::string summaryLine(std::uint64_t frames, double pcSeconds, double hostSeconds, bool stopped);

}  // namespace host
