// The terminal front end (vgademo-term for the demo): the program on the PC
// in real time, drawn into the terminal it was started in (see
// term_sink.h). Exit status 0 when the program ended or was stopped, 1 when
// standard output is no terminal or the figures could not be written at
// the end, 2 for a bad option or a --stats file that cannot be created.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vgademo/run.h>

#include "host/common/program_name.h"
#include "host/common/regular_files.h"
#include "host/common/runner.h"
#include "host/script/capture_options.h"
#include "host/posix/atomic_file.h"
#include "host/posix/host_clock.h"
#include "host/posix/session_files.h"
#include "host/posix/stop_signals.h"
#include "host/term/term_signals.h"
#include "host/term/term_sink.h"
#include "host/term/term_tty.h"

namespace host {
namespace {

constexpr char kUsage[] =
    "usage: %s [--colors=truecolor|256|16] [--blocks=half|quadrant] [--fps=N] [--stats=FILE]\n"
    "          [--record=FILE] [--replay=FILE] [--gif-seconds=N]\n"
    "  The PC in real time, drawn in this terminal. Colours follow COLORTERM\n"
    "  and TERM unless --colors names them; quadrant blocks show four pixels\n"
    "  per cell where the terminal's font has them. Ctrl+C ends it; SIGTSTP\n"
    "  (the shell's suspend) gives the terminal back until the program is continued.\n"
    "  --fps=N: draw at most N frames a second (1..70), for a slow link.\n"
    "  --stats=FILE: at the end, the frames taken and drawn and the bytes written\n"
    "  (FILE is made at the start: status 2 when it cannot be, 1 when the end's write fails).\n"
    "  --record=FILE: the session's input, PC time's jumps and every frame's CRCs, written\n"
    "  to FILE at the end, made at the start as --stats is (NAME-capture --input FILE replays it).\n"
    "  --replay=FILE: plays a record's input at its frames, in real time.\n"
    "  Shift+F12 saves the last seconds as NAME-FRAME.gif (replayed by NAME-capture),\n"
    "  told when the terminal is back. --gif-seconds=N: how many (1..3600; 10).\n";

struct Options {
  term::ColorMode colors;
  term::Blocks blocks = term::Blocks::Half;
  std::string stats, record, replay;
  int fps = 0;
  double gifSeconds = kGifSeconds;
};

// Whole seconds, 1..3600.
bool secondsValue(const std::string& v, double& seconds) {
  if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos) return false;
  seconds = std::stoi(v);
  return seconds >= 1 && seconds <= 3600;
}

bool fpsValue(const std::string& v, int& fps) {
  if (v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos) return false;
  fps = std::stoi(v);
  return fps >= 1 && fps <= 70;
}

bool parse(int argc, char** argv, Options& o, std::string& error) {
  o.colors = term::colorModeFor(std::getenv("COLORTERM"), std::getenv("TERM"));
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--colors=truecolor" || a == "--colors=24bit") o.colors = term::ColorMode::TrueColor;
    else if (a == "--colors=256") o.colors = term::ColorMode::Palette256;
    else if (a == "--colors=16") o.colors = term::ColorMode::Palette16;
    else if (a == "--blocks=half") o.blocks = term::Blocks::Half;
    else if (a == "--blocks=quadrant") o.blocks = term::Blocks::Quadrant;
    else if (a.rfind("--stats=", 0) == 0 && a.size() > 8) o.stats = a.substr(8);
    else if (a.rfind("--record=", 0) == 0 && a.size() > 9) o.record = a.substr(9);
    else if (a.rfind("--replay=", 0) == 0 && a.size() > 9) o.replay = a.substr(9);
    else if ((a == "--record" || a == "--replay") && i + 1 < argc && argv[i + 1][0] != 0)
      (a == "--record" ? o.record : o.replay) = argv[++i];
    else if (a.rfind("--fps=", 0) == 0 && fpsValue(a.substr(6), o.fps)) continue;
    else if (a.rfind("--gif-seconds=", 0) == 0 && secondsValue(a.substr(14), o.gifSeconds)) continue;
    else {
      error = "unknown option or bad value '" + a + "'";
      return false;
    }
  }
  return true;
}

// A descriptor of its own for the terminal, non-blocking, so that a slow
// terminal holds up no write for longer than the writer wants to wait and
// stdout's own flags stay as the shell left them. Falls back to stdout.
int openWriter() {
  if (const char* name = ttyname(STDOUT_FILENO)) {
    int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
  }
  return dup(STDOUT_FILENO);
}

// What the program could not open and the screenshot key's lines, told on
// stderr once the terminal is back: on the demo's screen they would be
// drawn over at once.
class HeldNotices {
 public:
  HeldNotices() : file_(open_memstream(&text_, &size_)) {}
  ~HeldNotices() {
    if (file_) std::fclose(file_);
    std::free(text_);
  }
  HeldNotices(const HeldNotices&) = delete;
  HeldNotices& operator=(const HeldNotices&) = delete;
  std::FILE* file() { return file_; }
  void tell() {
    if (!file_) return;
    std::fflush(file_);
    if (size_ > 0) std::fwrite(text_, 1, size_, stderr);
  }

 private:
  char* text_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

class TermFrontEnd : public FrontEnd {
 public:
  TermFrontEnd(term::TermSink& sink, term::TerminalState& state, HeldNotices& notices, SessionFiles& files)
      : sink_(sink), state_(state), notices_(notices), files_(files) {
    sink_.setSuspension(&state_, &clock_);  // SIGTSTP pauses the clock: the stopped time is left out
  }
  pc::Sink& sink() override { return sink_; }
  pc::HostTime* clock() override { return &clock_; }
  // Ctrl+C is a byte the sink reads at each frame; while the program is
  // away from the PC the watchdog reads it. A stop signal the program's
  // thread did not take within 1.5 s (it finishes a write for up to a
  // second first) ends the process from the watchdog.
  bool mustEnd(bool away) override {
    if (stopSignalled() && (away || ++ticksSinceSignal_ >= 30)) return true;
    return away && sink_.interruptTyped();
  }
  int abandon() override {
    state_.restore();
    notices_.tell();
    // The runner wrote the record just before this.
    std::string err = files_.recordError();
    if (!err.empty()) std::fprintf(stderr, "%s: %s\n", programName().c_str(), err.c_str());
    return err.empty() ? 0 : 1;
  }
  // Said after the terminal is back: on the demo's screen it would be drawn over.
  void say(const std::string& line) override {
    if (std::FILE* f = notices_.file()) {
      std::fputs(line.c_str(), f);
      std::fflush(f);
    } else {
      FrontEnd::say(line);
    }
  }

 private:
  term::TermSink& sink_;
  term::TerminalState& state_;
  HeldNotices& notices_;
  SessionFiles& files_;
  MonotonicClock clock_;
  int ticksSinceSignal_ = 0;
};

}  // namespace

}  // namespace host

int vgademo::run(void (*program)(), int argc, char** argv) {
  using namespace host;
  Runner runner(argc, argv, "vgademo-term");
  const char* self = programName().c_str();
  Options o;
  std::string error;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::printf(kUsage, self);
      return 0;
    }
  if (!parse(argc, argv, o, error)) {
    std::fprintf(stderr, "%s: %s\n", self, error.c_str());
    std::fprintf(stderr, kUsage, self);
    return 2;
  }
  if (!isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: standard output is not a terminal; run it in one (a terminal window, tmux, SSH)\n",
                 self);
    return 1;
  }
  // One file for two outputs would hold only the last one written.
  if (!o.stats.empty() && !o.record.empty() && sameFile(o.stats, o.record)) {
    std::fprintf(stderr, "%s: --stats=%s and --record=%s name the same file\n", self, o.stats.c_str(),
                 o.record.c_str());
    return 2;
  }
  // The record's place is made and the record to replay read before the
  // run, as the figures' file is, so that a fault is told at once.
  SessionFiles files;
  if (!files.open(o.record, o.replay, builtProgramName(), stderr, error)) {
    std::fprintf(stderr, "%s: %s\n", self, error.c_str());
    return 2;
  }
  files.attach(runner);
  // The figures' file is made before the run, so that a place it cannot be
  // written to is told at once instead of after the whole run.
  std::FILE* stats = nullptr;
  if (!o.stats.empty() && !(stats = std::fopen(o.stats.c_str(), "we"))) {
    std::fprintf(stderr, "%s: cannot write the figures to %s: %s\n", self, o.stats.c_str(), std::strerror(errno));
    return 2;
  }
  int out = openWriter();
  if (out < 0) {
    std::fprintf(stderr, "%s: cannot write to the terminal\n", self);
    if (stats) std::fclose(stats);
    return 1;
  }
  installStopSignals();
  term::installTermSignals();
  std::uint64_t taken = 0, drawn = 0, bytes = 0;
  HeldNotices notices;
  MissingFileNotice missing(programName(), notices.file() ? notices.file() : stderr);
  try {
    term::TerminalState state(STDOUT_FILENO, out);
    term::TermSink sink(isatty(STDIN_FILENO) ? STDIN_FILENO : -1, out, o.colors, o.blocks);
    sink.setMaxFps(o.fps);
    sink.setMissingFileNotice(&missing);
    sink.setNoticeFile(notices.file());
    // Its line is held with the other notices: on the demo's screen it
    // would be drawn over. Declared after the sink: a save under way is
    // awaited before the terminal is given back.
    LastGif gif(programName(), captureToolPath(builtProgramName()), o.gifSeconds, [&notices](const std::string& line) {
      if (std::FILE* f = notices.file()) {
        std::fputs(line.c_str(), f);
        std::fflush(f);
      } else {
        std::fputs(line.c_str(), stderr);
      }
    });
    sink.setLastGif(&gif);
    TermFrontEnd fe(sink, state, notices, files);
    runner.run(program, fe);  // Ctrl+C, SIGINT, SIGTERM or SIGHUP: an ordinary end
    sink.finish();
    taken = sink.framesTaken();
    drawn = sink.framesDrawn();
    bytes = sink.bytesWritten();
  } catch (const std::exception& e) {
    error = e.what();
  }
  close(out);
  notices.tell();
  // A record that could not be written fails the run as the figures do.
  int status = 0;
  if (std::string err = files.recordError(); !err.empty()) {
    std::fprintf(stderr, "%s: %s\n", self, err.c_str());
    status = 1;
  }
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n", self, error.c_str());
    if (stats) std::fclose(stats);
    return 1;
  }
  if (stats) {
    std::fprintf(stats, "frames_taken %llu\nframes_drawn %llu\nbytes %llu\n", (unsigned long long)taken,
                 (unsigned long long)drawn, (unsigned long long)bytes);
    // A full disk shows only when the bytes leave the buffer.
    bool written = std::fflush(stats) == 0 && !std::ferror(stats);
    int why = errno;
    if (std::fclose(stats) != 0 && written) {
      written = false;
      why = errno;
    }
    if (!written) {
      std::fprintf(stderr, "%s: cannot write the figures to %s: %s\n", self, o.stats.c_str(), std::strerror(why));
      return 1;
    }
  }
  return status;
}
