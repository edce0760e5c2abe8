// vgademo's front end: the program on the emulated PC in real time, shown in
// a window. The window is drawn and its events handled at each frame's
// hand-over (host::SdlSink), between the PC's sleeps, on the program's
// thread; the runner's watchdog takes the close button and the stop signals
// when the program does not come back to the PC.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <vgademo/run.h>

#include "host/script/capture_options.h"
#include "host/common/runner.h"
#include "host/common/program_name.h"
#include "host/posix/host_clock.h"
#include "host/posix/session_files.h"
#include "host/posix/stop_signals.h"
#include "host/window/sdl_sink.h"

namespace host {

// The program's hint, what moves it on (vgademo_add_program's HINT): a file
// the build writes beside the program sets it before main; none without it.
namespace {
const char* programHint = nullptr;
}  // namespace
void setProgramHint(const char* hint) { programHint = hint; }

namespace {

constexpr char kUsage[] =
    "usage: %s [--record FILE] [--replay FILE] [--gif-seconds N]\n"
    "  The program on the PC in real time, in a window. Pause pauses it, Alt+Enter\n"
    "  switches full screen; closing the window or Ctrl+C in its terminal ends it.\n"
    "  --record FILE: the session's input, PC time's jumps and every frame's CRCs,\n"
    "  written to FILE at the end (NAME-capture --input FILE replays it exactly).\n"
    "  --replay FILE: plays a record's input at its frames, in real time.\n"
    "  Print Screen or F12 saves the frame on screen as NAME-FRAME.png; Shift with\n"
    "  either the last seconds as NAME-FRAME.gif, replayed by NAME-capture.\n"
    "  --gif-seconds N: how many seconds the GIF key saves (1..3600; 10).\n";

struct Options {
  std::string record, replay, gifSeconds;
};

// Whole seconds, 1..3600.
bool secondsValue(const std::string& v, double& seconds) {
  if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos) return false;
  seconds = std::stoi(v);
  return seconds >= 1 && seconds <= 3600;
}

// --record FILE or --record=FILE, the same for --replay and --gif-seconds;
// false on anything else.
bool parse(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string* to = nullptr;
    std::string value;
    for (auto [name, field] : {std::pair{"--record", &o.record}, std::pair{"--replay", &o.replay},
                                std::pair{"--gif-seconds", &o.gifSeconds}}) {
      std::string n = name;
      if (a == n && i + 1 < argc) {
        to = field;
        value = argv[++i];
      } else if (a.rfind(n + "=", 0) == 0) {
        to = field;
        value = a.substr(n.size() + 1);
      }
    }
    if (!to || value.empty()) {
      error = "unknown option or a missing value: '" + a + "'";
      return false;
    }
    *to = value;
  }
  return true;
}

class WindowFrontEnd : public FrontEnd {
 public:
  WindowFrontEnd(SdlSink& sink, SessionFiles& files) : sink_(sink), files_(files) {
    sink_.setClock(&clock_);  // Pause stops the clock
  }
  pc::Sink& sink() override { return sink_; }
  pc::HostTime* clock() override { return &clock_; }
  // A stop signal ends the process within a tenth of a second, whatever
  // the program's thread is doing (inside SDL under a flood of full-screen
  // switches, or far from the PC); the close button once the program has
  // been away from the PC for a fifth of a second.
  bool mustEnd(bool away) override {
    if (stopSignalled()) return away || ++ticksSinceSignal_ >= 2;
    return away && sink_.closeAsked();
  }
  // After a signal the X server may not be answering: no teardown waits on
  // it; the server frees what the process held.
  int abandon() override { return recordFailed() ? 1 : 0; }

  // The record was committed before this (the runner does): a failure said.
  bool recordFailed() {
    std::string err = files_.recordError();
    if (!err.empty()) std::fprintf(stderr, "%s: %s\n", programName().c_str(), err.c_str());
    return !err.empty();
  }

 private:
  SdlSink& sink_;
  SessionFiles& files_;
  MonotonicClock clock_;
  int ticksSinceSignal_ = 0;
};

}  // namespace
}  // namespace host

int vgademo::run(void (*program)(), int argc, char** argv) {
  host::Runner runner(argc, argv, "vgademo");
  const char* self = runner.name().c_str();
  host::Options o;
  std::string error;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::printf(host::kUsage, self);
      return 0;
    }
  if (!host::parse(argc, argv, o, error)) {
    std::fprintf(stderr, "%s: %s\n", self, error.c_str());
    std::fprintf(stderr, host::kUsage, self);
    return 2;
  }
  double gifSeconds = host::kGifSeconds;
  if (!o.gifSeconds.empty() && !host::secondsValue(o.gifSeconds, gifSeconds)) {
    std::fprintf(stderr, "%s: --gif-seconds takes whole seconds from 1 to 3600, not '%s'\n", self, o.gifSeconds.c_str());
    return 2;
  }
  host::SessionFiles files;
  if (!files.open(o.record, o.replay, host::builtProgramName(), stderr, error)) {
    std::fprintf(stderr, "%s: %s\n", self, error.c_str());
    return 2;
  }
  files.attach(runner);
  host::installStopSignals();
  int status = 0;
  try {
    host::SdlSink sink;
    // Declared after the sink, so it goes first: a save under way is
    // awaited before SDL is shut.
    host::LastGif gif(host::programName(), host::captureToolPath(host::builtProgramName()), gifSeconds, [](const std::string& line) {
      std::fputs(line.c_str(), stderr);
      std::fflush(stderr);
    });
    sink.setLastGif(&gif);
    if (host::programHint && *host::programHint) sink.setHint(host::programHint);
    host::WindowFrontEnd fe(sink, files);
    runner.run(program, fe);  // the record is written by now, whole
    status = fe.recordFailed() ? 1 : 0;
    // Window closed, SIGINT, SIGTERM or SIGHUP: an ordinary end. After a
    // signal nothing waits on the X server (see abandon).
    if (host::stopSignalled()) {
      std::fflush(nullptr);
      std::_Exit(status);
    }
  } catch (const host::SdlError& e) {
    std::fprintf(stderr, "%s: %s\n", self, e.what());
    return 1;
  }
  return status;
}
