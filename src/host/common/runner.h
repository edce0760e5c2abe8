// The front-end contract and the one runner that all front ends share.
//
// A front end supplies only what differs between them: its sink (how a
// frame is shown, how its input reaches the PC), its host clock (none:
// virtual time), its file opener, how it stops, and its platform code. The
// runner does everything else, the same way for all of them: the program's
// name, the boot, the key schedule and the keys' count, the frame limit,
// the trace (a line per frame, also of a real-time session), the stop, the
// teardown (a boot without the sink, so the PC keeps no pointer to it) and
// the guard that stops a program that never touches the PC.
//
//   host::Runner runner(argc, argv, "vgademo-NAME");  // the name first: sinks speak it
//   MySink sink; MyFrontEnd fe(sink);
//   host::RunResult r = runner.run(program, fe);
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/script/scripted_run.h"
#include "pc/files.h"
#include "pc/front_end.h"

namespace host {

class Recorder;

// Thrown from a front end's sink to end the program: the window closed, a
// stop signal, a failed output. `why` empty: an ordinary end.
struct Stop {
  std::string why;
};

// How long a program may run without touching the PC before its front end
// says so: 5 s. The demo touches it every few microseconds; a program that
// computes for seconds between two port accesses is rare, and still runs on.
inline constexpr double kStallSeconds = 5;

// What a front end states. Every call but mustEnd and abandon happens on
// the program's thread.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual pc::Sink& sink() = 0;
  // The host clock of a real-time run; none: virtual time.
  virtual pc::HostTime* clock() { return nullptr; }
  virtual pc::FileOpener& files();  // regular files only (host::regularFiles)

  // How it stops, asked on the runner's watchdog thread about 20 times a
  // second while the program runs. `away`: the program has not touched the
  // PC for a fifth of a second and is not inside the sink, which stays
  // shut until this returns, so the front end may look at its own input
  // here (the window's events, the terminal's keys). True: the process is
  // to end now (a stop the program's thread did not come back to take).
  virtual bool mustEnd(bool /*away*/) { return false; }
  // The process ends from the watchdog's thread (after mustEnd, or at the
  // stall bound when stallEnds()): leave nothing behind (the terminal as
  // it was, no temporary file) and return the exit status.
  virtual int abandon() { return 0; }
  // Whether the process ends at the stall bound (the capture tool) or the
  // program runs on after the line was said (a person can still stop it).
  virtual bool stallEnds() { return false; }
  // Where the stall's line goes; stderr by default.
  virtual void say(const std::string& line);
  // At the frame limit, on the program's thread. The default throws out of
  // the program; a front end without exceptions (the page) reports and
  // never returns.
  virtual void frameLimit();
};

struct RunResult {
  std::uint64_t frames = 0;  // handed over
  double pcSeconds = 0, hostSeconds = 0;
  bool hitLimit = false;  // stopped at the frame limit
  std::string stopped;    // why a Stop ended it (empty: the program ended, or an ordinary stop)
  bool wasStopped = false;
  // With checks: the first frame that differed, and how many matched.
  std::optional<ScriptedRun::Divergence> diverged;
  std::uint64_t checked = 0;
};

class Runner {
 public:
  // Sets the program's name: the base name of argv[0], or `fallback`.
  Runner(int argc, char** argv, const char* fallback);
  const std::string& name() const;

  // The script of the run, all optional: keys pressed on a schedule, a
  // frame limit (0: none; the run stops once frame maxFrames-1 is handed
  // over) and the trace (its header at the start, a line for each of the
  // first `traceFrames` frames).
  void keys(KeySchedule k) { keys_ = std::move(k); }
  // Input events (an input file's) applied at their frames' starts.
  void input(InputSchedule events) { input_ = std::move(events); }
  void maxFrames(std::uint64_t n) { maxFrames_ = n; }
  void trace(TraceOut* out, std::uint64_t traceFrames = UINT64_MAX) {
    trace_ = out;
    traceFrames_ = traceFrames;
  }
  // Writes out the session's record: the host's input as liveInput passes it on, the
  // jumps of PC time and a check line for every frame shown (record.h).
  // `commit` gets the whole record once, at every way out: the program's
  // end, a Stop, an exception, and the watchdog's end of the process (then
  // on the watchdog's thread, before the front end's abandon).
  void record(std::function<void(const std::string&)> commit) { commit_ = std::move(commit); }
  // The record of the run going on so far, as `commit` would get it now;
  // empty outside a recorded run. (The page saves it while it plays.)
  std::string recordSoFar() const;
  // A record's jump lines, applied at their points when the run is in
  // virtual time (a real-time replay, for watching, leaves them out: real
  // time makes its own).
  void jumps(std::vector<InputEvent> j) { jumps_ = std::move(j); }
  // The CRCs frames must show; RunResult::diverged names the first that
  // does not.
  void checks(FrameChecks c) { checks_ = std::move(c); }
  // The stall bound in host seconds; 0: no watchdog at all.
  void stallSeconds(double s) { stallSeconds_ = s; }

  // Boots the PC with the front end's sink and clock and plays `program`
  // until it returns, a Stop or the frame limit; then boots again without
  // the sink. Exceptions other than Stop pass through, after the teardown.
  RunResult run(void (*program)(), FrontEnd& fe);

 private:
  KeySchedule keys_;
  InputSchedule input_;
  std::uint64_t maxFrames_ = 0;
  TraceOut* trace_ = nullptr;
  std::uint64_t traceFrames_ = UINT64_MAX;
  double stallSeconds_ = kStallSeconds;
  std::function<void(const std::string&)> commit_;
  std::vector<InputEvent> jumps_;
  FrameChecks checks_;
  const Recorder* recording_ = nullptr;  // during a recorded run
};

// A key from the host's input into the PC's keyboard buffer, counted in the
// trace line of the next frame; false when the buffer is full (the key is
// lost, as with the BIOS). Front ends call it from their sink.
bool enterKey(int code);

// Where a front end passes on the host's input, at a frame's hand-over,
// from its sink: make and break codes (host/common/keys.h names the keys)
// and the pointer over the picture. Into the PC at once; a make that put a
// word in the BIOS buffer counts in the next frame's trace line. The one
// way in for every front end, so that what the runner does with a live
// session's input (its record) is done once. Outside a run: the PC itself.
InputTarget& liveInput();

// The record of the real-time session under way, so far (the runner keeps
// one for every real-time run, --record or not: the GIF key replays it);
// empty outside one. Its size grows with the session: about 7.4 MB an hour
// (docs/performance.md). From the program's thread.
std::string liveRecord();

// "NAME: ran N s without a port access, a retrace wait or a key poll".
std::string stallLine(const std::string& name, double seconds);

}  // namespace host
