#include "host/common/runner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "host/script/capture_options.h"  // builtProgramName
#include "host/common/program_name.h"
#include "host/common/regular_files.h"

#ifndef __EMSCRIPTEN__
#include <atomic>
#include <condition_variable>
#include <thread>
#endif

namespace host {
namespace {

struct LimitReached {};

// The runner's sink: the script (keys, limit, trace) and the front end's
// sink behind it. Every call into the front end's sink holds `inside`, so
// that the watchdog knows when the program's thread is in the front end
// (a pause, a suspended terminal: no stall) and the front end may use its
// own input from the watchdog's thread while the program is away.
class RunSink final : public ScriptedRun {
 public:
  RunSink(FrontEnd& fe, KeySchedule keys, std::uint64_t lastFrame, TraceOut* trace)
      : ScriptedRun(std::move(keys), lastFrame, trace), fe_(fe), sink_(fe.sink()) {}

  void modeSet(int mode) override {
    ScriptedRun::modeSet(mode);
    std::lock_guard lock(inside);
    sink_.modeSet(mode);
  }
  void speaker(unsigned hz) override {
    std::lock_guard lock(inside);
    sink_.speaker(hz);
  }
  void fileMissing(const char* name, const char* reason) override {
    std::lock_guard lock(inside);
    sink_.fileMissing(name, reason);
  }

  std::mutex inside;

 private:
  void take(const pc::Frame& f, int /*keys*/) override {
    std::lock_guard lock(inside);
    sink_.frame(f);
  }
  void stop() override { fe_.frameLimit(); }

  FrontEnd& fe_;
  pc::Sink& sink_;
};

RunSink* current = nullptr;  // the run under way, for enterKey
Recorder* currentRecord = nullptr;  // its record, for liveRecord

#ifndef __EMSCRIPTEN__
// Watches the program from a thread of its own: a program that never
// touches the PC never reaches the sink, where the front end would stop it.
class Watchdog {
 public:
  Watchdog(FrontEnd& fe, RunSink& sink, double stallSeconds, const std::string& name, std::function<void()> beforeEnd)
      : fe_(fe),
        sink_(sink),
        stall_(stallSeconds),
        name_(name),
        beforeEnd_(std::move(beforeEnd)),
        thread_([this] { loop(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(m_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  static constexpr auto kTick = std::chrono::milliseconds(50);
  static constexpr double kAway = 0.2;  // seconds without a touch: the program is away

  void loop() {
    using clock = std::chrono::steady_clock;
    std::uint64_t seen = pc::touches();
    auto since = clock::now();  // when `seen` last changed, or the sink was left
    bool said = false;
    std::unique_lock lock(m_);
    while (!wake_.wait_for(lock, kTick, [this] { return done_; })) {
      std::uint64_t t = pc::touches();
      auto now = clock::now();
      if (t != seen) {
        seen = t;
        since = now;
        said = false;
      }
      double idle = std::chrono::duration<double>(now - since).count();
      bool away = false;
      std::unique_lock in(sink_.inside, std::try_to_lock);
      if (!in.owns_lock()) {
        since = now;  // inside the front end (paused, suspended): not a stall
        idle = 0;
      } else if (pc::touches() != seen) {
        in.unlock();  // it came back meanwhile
      } else {
        away = idle >= kAway;
        if (!away) in.unlock();  // the sink is shut only while the front end looks
      }
      if (fe_.mustEnd(away)) end();
      if (in.owns_lock()) in.unlock();
      if (!said && stall_ > 0 && idle >= stall_) {
        said = true;
        fe_.say(stallLine(name_, stall_));
        if (fe_.stallEnds()) end();
      }
    }
  }

  [[noreturn]] void end() {
    beforeEnd_();  // the record, whole, before the process goes
    int status = fe_.abandon();
    std::fflush(nullptr);
    std::_Exit(status);
  }

  FrontEnd& fe_;
  RunSink& sink_;
  double stall_;
  std::string name_;
  std::function<void()> beforeEnd_;
  std::mutex m_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};
#endif

}  // namespace

pc::FileOpener& FrontEnd::files() { return regularFiles(); }

void FrontEnd::say(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void FrontEnd::frameLimit() { throw LimitReached{}; }

Runner::Runner(int argc, char** argv, const char* fallback) {
  setProgramName(baseName(argc > 0 ? argv[0] : nullptr, fallback));
}

const std::string& Runner::name() const { return programName(); }

RunResult Runner::run(void (*program)(), FrontEnd& fe) {
  RunResult r;
  RunSink sink(fe, keys_, maxFrames_ > 0 ? maxFrames_ - 1 : UINT64_MAX, trace_);
  sink.inputAt = input_;
  if (trace_) sink.traceFirst(traceFrames_);
  auto t0 = std::chrono::steady_clock::now();
  pc::useFileOpener(&fe.files());
  pc::HostTime* clock = fe.clock();
  std::optional<Recorder> recorder;
  Once committed;
  auto commit = [&] {
    if (recorder && commit_ && committed.first()) commit_(recorder->text());
  };
  // A real-time session is always recorded, for the GIF key's replay of
  // its last seconds; --record only writes it out.
  if (commit_ || clock) {
    recorder.emplace(builtProgramName());  // the vgademo_add_program NAME, not argv[0]
    sink.record = &*recorder;
    recording_ = &*recorder;
  }
  JumpReplay replay(jumps_);
  if (!checks_.empty()) sink.checks = &checks_;
  pc::boot(clock ? pc::Clock::RealTime : pc::Clock::Virtual, &sink, clock);
  if (recorder && clock) pc::useTimeJumps(&*recorder);
  else if (!clock && replay.size() > 0) pc::useTimeJumps(&replay);
  current = &sink;
  currentRecord = recorder ? &*recorder : nullptr;
  auto teardown = [&] {
    commit();
    recording_ = nullptr;
    r.hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.pcSeconds = pc::seconds();
    r.frames = sink.frames();
    r.diverged = sink.diverged();
    r.checked = sink.checked();
    current = nullptr;
    currentRecord = nullptr;
    pc::boot(pc::Clock::Virtual);  // the sink goes; the PC keeps no pointer to it
  };
  try {
#ifndef __EMSCRIPTEN__
    std::optional<Watchdog> dog;
    if (stallSeconds_ > 0) dog.emplace(fe, sink, stallSeconds_, name(), commit);
#endif
    try {
      program();
    } catch (const LimitReached&) {
      r.hitLimit = true;
    } catch (const Stop& s) {
      r.wasStopped = true;
      r.stopped = s.why;
    }
  } catch (...) {
    teardown();
    throw;
  }
  teardown();
  if (sink.stopped()) r.hitLimit = true;
  return r;
}

std::string Runner::recordSoFar() const { return recording_ ? recording_->text() : std::string(); }

bool enterKey(int code) { return current ? current->enter(code) : pc::pushKey(code); }

std::string liveRecord() { return currentRecord ? currentRecord->text() : std::string(); }

InputTarget& liveInput() { return current ? current->live() : pcInput(); }

std::string stallLine(const std::string& name, double seconds) {
  char line[256];
  std::snprintf(line, sizeof line, "%s: ran %g s without a port access, a retrace wait or a key poll\n",
                name.c_str(), seconds);
  return line;
}

}  // namespace host
