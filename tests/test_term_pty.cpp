// The terminal front end in pseudo-terminals of the test's own: a reader
// that takes nothing for a while, a resize, and the terminal's state after
// every way out of the program.
#include <fcntl.h>
#include <sys/stat.h>
#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <fstream>
#include <sstream>
#include <vector>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <utility>
#include <string>
#include <string_view>
#include <thread>

#include <vgademo/run.h>
#include "host/term/term_sink.h"
#include "host/term/term_tty.h"
#include "pc/front_end.h"
#include "tests/support/png_read.h"
#include "tests/test_term_screen.h"

namespace {

using namespace std::chrono_literals;

struct Pty {
  int master = -1, slave = -1;
  Pty(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) master = slave = -1;
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
  }
  // What the terminal was sent, until nothing more comes for `quiet`.
  std::string drain(std::chrono::milliseconds quiet = 300ms, std::chrono::seconds limit = 30s) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + limit;
    char buf[65536];
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, int(quiet.count())) <= 0) break;
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, std::size_t(n));
    }
    return got;
  }
};

// A frame that differs from the previous one in every cell: a palette
// cycled by `n` over a fixed pattern.
struct Frames {
  std::vector<UC> video = std::vector<UC>(kScreenBytes), dac = std::vector<UC>(kPaletteBytes);
  Frames() {
    for (int i = 0; i < kScreenBytes; ++i) video[i] = UC((i % kScreenW + i / kScreenW) % 256);
  }
  pc::Frame make(std::uint64_t n) {
    for (int e = 0; e < 256; ++e) {
      dac[3 * e] = UC((e + n) % 64);
      dac[3 * e + 1] = UC((e * 3 + n) % 64);
      dac[3 * e + 2] = UC((e * 7 + 2 * n) % 64);
    }
    return pc::Frame{n, 0, video.data(), dac.data(), 0};
  }
};

TEST(TermSink, ASlowTerminalLosesFramesFromTheScreenNotFromTheDemo) {
  Pty pty(160, 50);
  ASSERT_GE(pty.master, 0);
  fcntl(pty.slave, F_SETFL, fcntl(pty.slave, F_GETFL) | O_NONBLOCK);
  host::term::TermSink sink(-1, pty.slave, host::term::ColorMode::TrueColor, host::term::Blocks::Half);
  Frames frames;
  // Nobody reads the terminal: its buffer fills with the first frame, and
  // the PC's side must still hand over every frame without waiting.
  constexpr int kFrames = 300;
  auto fed = std::async(std::launch::async, [&] {
    for (int n = 0; n < kFrames; ++n) sink.frame(frames.make(std::uint64_t(n)));
  });
  if (fed.wait_for(30s) != std::future_status::ready) {
    // Let the blocked thread go before failing, or the test would hang.
    ADD_FAILURE() << "the PC's thread waited for the terminal";
    while (fed.wait_for(0s) != std::future_status::ready) pty.drain(10ms, 1s);
    return;
  }
  EXPECT_EQ(sink.framesTaken(), std::uint64_t(kFrames));

  // Now a reader; the newest frame reaches the screen.
  std::atomic<bool> reading{true};
  std::string bytes;
  std::thread reader([&] {
    char buf[65536];
    while (reading) {
      pollfd p{pty.master, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        ssize_t n = read(pty.master, buf, sizeof buf);
        if (n > 0) bytes.append(buf, std::size_t(n));
      }
    }
  });
  bool drawn = sink.waitUntilDrawn(30000);
  std::this_thread::sleep_for(300ms);  // the reader takes the last bytes
  reading = false;
  reader.join();
  ASSERT_TRUE(drawn);
  EXPECT_LT(sink.framesDrawn(), std::uint64_t(kFrames) / 2) << "frames were queued, not dropped";
  EXPECT_EQ(sink.bytesWritten(), bytes.size());

  termtest::Screen screen(160, 50);
  screen.feed(bytes);
  EXPECT_TRUE(screen.errors.empty()) << screen.errors.front();
  // The last frame as a renderer of its own shows it.
  host::term::Renderer alone(host::term::ColorMode::TrueColor, host::term::Blocks::Half, {160, 50});
  std::string last;
  pc::Frame f = frames.make(kFrames - 1);
  alone.render(f.video, f.dac, last);
  termtest::Screen want(160, 50);
  want.feed(last);
  for (int row = 0; row < 50; ++row)
    for (int col = 0; col < 160; ++col) {
      ASSERT_EQ(screen.at(col, row).glyph, want.at(col, row).glyph) << col << "," << row;
      ASSERT_EQ(screen.at(col, row).fg, want.at(col, row).fg) << col << "," << row;
      ASSERT_EQ(screen.at(col, row).bg, want.at(col, row).bg) << col << "," << row;
    }
}

// Reads a pty's master on a thread of its own, as a terminal would.
class Reader {
 public:
  explicit Reader(int master) : master_(master), thread_([this] { loop(); }) {}
  ~Reader() {
    running_ = false;
    thread_.join();
  }
  // What arrived so far, once nothing more has come for a moment.
  std::string take() {
    for (int i = 0; i < 100; ++i) {  // at most ten seconds
      std::size_t before = size();
      std::this_thread::sleep_for(100ms);
      if (size() == before) break;
    }
    std::lock_guard lock(mutex_);
    return std::exchange(bytes_, {});
  }

 private:
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return bytes_.size();
  }
  void loop() {
    char buf[65536];
    while (running_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      bytes_.append(buf, std::size_t(n));
    }
  }
  int master_;
  std::atomic<bool> running_{true};
  std::mutex mutex_;
  std::string bytes_;
  std::thread thread_;
};

TEST(TermSink, RedrawsAtTheNewSizeOnAResize) {
  Pty pty(80, 25);
  ASSERT_GE(pty.master, 0);
  Reader reader(pty.master);
  host::term::TermSink sink(-1, pty.slave, host::term::ColorMode::TrueColor, host::term::Blocks::Half);
  Frames frames;
  sink.frame(frames.make(0));
  ASSERT_TRUE(sink.waitUntilDrawn(10000));
  reader.take();

  struct Step {
    int cols, rows;
    bool notice;
  } steps[] = {{120, 40, false}, {30, 5, true}, {100, 30, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.cols) + "x" + std::to_string(s.rows));
    pty.resize(s.cols, s.rows);
    sink.resized();
    sink.frame(frames.make(0));  // the same frame: only the resize redraws
    ASSERT_TRUE(sink.waitUntilDrawn(10000));
    termtest::Screen screen(s.cols, s.rows);
    screen.feed(reader.take());
    EXPECT_TRUE(screen.errors.empty()) << screen.errors.front();
    EXPECT_EQ(screen.clears, 1);
    auto l = host::term::fitPicture({s.cols, s.rows});
    if (s.notice) {
      EXPECT_NE(screen.at(0, 0).glyph, " ");
      std::size_t chars = 0;
      for (const std::string& line : host::term::noticeLines(s.cols, s.rows)) chars += line.size();
      EXPECT_EQ(screen.written.size(), chars) << "the notice alone";
    } else {
      EXPECT_EQ(screen.written.size(), std::size_t(l.width) * l.height);
      EXPECT_EQ(screen.written.begin()->first, l.left);
      EXPECT_EQ(screen.written.rbegin()->first, l.left + l.width - 1);
    }
  }
}

// --- The program in a terminal of its own ------------------------------------

// What the program in the child does: frames until it ends or is ended.
// With childStuck, after its frames it never touches the PC again (through
// volatile, so the loop stays): only the runner's watchdog can stop it.
int childFrames = 0;
bool childStuck = false;
void smallProgram() {
  pc::int10(0x13);
  for (int n = 0; n < childFrames; ++n) {
    pc::video()[n % kScreenBytes] = UC(n);
    pc::waitPort(0x3DA, 8, 8);
    pc::waitPort(0x3DA, 8, 0);
    pc::kbhit();
  }
  if (childStuck) {
    volatile UC* v = pc::video();
    for (unsigned n = 0;; ++n) v[n % kScreenBytes] = UC(n);
  }
  pc::int10(0x03);
}

bool sameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

struct PtyRun {
  int status = -1;
  std::string output;
  bool rawWhileRunning = false;
  bool termiosRestored = false;
};

// Runs smallProgram through the terminal entry in a child whose controlling
// terminal is a new pty, ends it with `end` once it has drawn, and returns
// the exit status and everything the terminal was sent.
PtyRun runInPty(int frames, const std::function<void(pid_t, int master)>& end,
                std::vector<std::string> args = {}, bool stuck = false) {
  PtyRun r;
  Pty pty(80, 25);
  if (pty.master < 0) return r;
  childFrames = frames;
  childStuck = stuck;
  // Read before the child can set raw mode.
  termios before{};
  tcgetattr(pty.slave, &before);
  pid_t pid = fork();
  if (pid == 0) {
    close(pty.master);
    setsid();
    ioctl(pty.slave, TIOCSCTTY, 0);
    dup2(pty.slave, 0);
    dup2(pty.slave, 1);
    dup2(pty.slave, 2);
    if (pty.slave > 2) close(pty.slave);
    setenv("COLORTERM", "truecolor", 1);
    args.insert(args.begin(), "vgademo-term");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    _exit(vgademo::run(smallProgram, int(args.size()), argv.data()));
  }
  auto deadline = std::chrono::steady_clock::now() + 30s;
  bool ended = false;
  char buf[65536];
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{pty.master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      ssize_t n = read(pty.master, buf, sizeof buf);
      if (n > 0) r.output.append(buf, std::size_t(n));
    }
    if (!ended && r.output.find("\xE2\x96\x80") != std::string::npos) {
      termios during{};
      tcgetattr(pty.slave, &during);
      r.rawWhileRunning = !(during.c_lflag & (ECHO | ICANON | ISIG));
      if (end) end(pid, pty.master);
      ended = true;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) {
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      r.output += pty.drain(100ms);
      termios after{};
      tcgetattr(pty.slave, &after);
      r.termiosRestored = sameTermios(before, after);
      return r;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  r.status = -2;
  return r;
}

TEST(TermRun, LeavesTheTerminalAsItWasOnEveryWayOut) {
  struct Case {
    const char* name;
    int frames;
    std::function<void(pid_t, int)> end;
    bool stuck = false;  // the program stops touching the PC after its frames
  } cases[] = {
      {"the program's end", 40, nullptr},
      {"Ctrl+C", 1 << 20, [](pid_t, int master) { (void)!write(master, "\x03", 1); }},
      {"keys and mouse reports, then Ctrl+C", 1 << 20,
       [](pid_t, int master) {
         const char typed[] = "\x1b[A\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5m\x1b[?11u\x1b[97u\x1b[97;1:3u\x03";
         (void)!write(master, typed, sizeof typed - 1);
       }},
      {"Ctrl+C as the keyboard protocol sends it", 1 << 20,
       [](pid_t, int master) { (void)!write(master, "\x1b[99;5u", 8); }},
      {"SIGINT", 1 << 20, [](pid_t pid, int) { kill(pid, SIGINT); }},
      {"SIGTERM", 1 << 20, [](pid_t pid, int) { kill(pid, SIGTERM); }},
      {"SIGHUP", 1 << 20, [](pid_t pid, int) { kill(pid, SIGHUP); }},
      {"a stuck program, Ctrl+C", 5, [](pid_t, int master) { (void)!write(master, "\x03", 1); }, true},
      {"a stuck program, SIGTERM", 5, [](pid_t pid, int) { kill(pid, SIGTERM); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyRun r = runInPty(c.frames, c.end, {}, c.stuck);
    ASSERT_NE(r.status, -2) << "did not end";
    EXPECT_TRUE(r.termiosRestored);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.rawWhileRunning);
    termtest::Screen screen(80, 25);
    screen.feed(r.output);
    EXPECT_TRUE(screen.errors.empty()) << screen.errors.front();
    EXPECT_FALSE(screen.altScreen);
    EXPECT_TRUE(screen.cursorVisible);
    EXPECT_TRUE(screen.attributesDefault());
    // The mouse and focus reports off, the keyboard protocol popped from
    // the alternate screen's stack that it was pushed on.
    EXPECT_TRUE(screen.reportModes.empty());
    EXPECT_EQ(screen.keyboardPushes[0], 0);
    EXPECT_EQ(screen.keyboardPushes[1], 0);
    EXPECT_GE(screen.keyboardQueries, 1);
    // The restoring sequences come last.
    std::size_t lastGlyph = r.output.rfind("\xE2\x96");
    std::size_t leave = r.output.rfind("\x1b[?1049l");
    EXPECT_NE(leave, std::string::npos);
    EXPECT_TRUE(lastGlyph == std::string::npos || lastGlyph < leave);
  }
}

TEST(TermRun, RefusesAnOutputThatIsNoTerminal) {
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    char name[] = "vgademo-term";
    char* argv[] = {name, nullptr};
    _exit(vgademo::run(smallProgram, 1, argv));
  }
  close(out[1]);
  close(err[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  char buf[512];
  ssize_t o = read(out[0], buf, sizeof buf);
  ssize_t e = read(err[0], buf, sizeof buf - 1);
  close(out[0]);
  close(err[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(o, 0);
  ASSERT_GT(e, 0);
  std::string message(buf, std::size_t(e));
  EXPECT_NE(message.find("vgademo-term: standard output is not a terminal"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line";
}

// The figures' file: one that cannot be made is refused before the
// terminal is touched (status 2); one whose write fails at the end is told
// once the terminal is back (status 1). Either way in one line that names it.
TEST(TermRun, StatsThatCannotBeWrittenAreToldWithTheirStatus) {
  struct Case {
    std::string file;
    int status;
    bool ran;
  } cases[] = {
      {"/nonexistent-dir/stats.txt", 2, false},
      {"/", 2, false},  // a directory
      {"/dev/full", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PtyRun r = runInPty(c.ran ? 40 : 0, nullptr, {"--stats=" + c.file});
    ASSERT_NE(r.status, -2) << "did not end";
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.termiosRestored);
    EXPECT_EQ(r.output.find("\x1b[?1049h") != std::string::npos, c.ran);
    std::string message = "vgademo-term: cannot write the figures to " + c.file + ": ";
    std::size_t at = r.output.find(message);
    ASSERT_NE(at, std::string::npos) << r.output.substr(r.output.size() - std::min<std::size_t>(r.output.size(), 200));
    if (c.ran) {
      EXPECT_GT(at, r.output.rfind("\x1b[?1049l")) << "told after the terminal is back";
    }
  }
}

// --- Suspended and continued ---------------------------------------------------

std::int64_t monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The program of the suspended run: a frame at a time, each frame's host
// time and the PC's count of frames written to a pipe. The picture changes over the first frames only,
// so that the terminal then gets bytes only when it is redrawn.
int framesPipe = -1;
void timedProgram() {
  pc::int10(0x13);
  for (int n = 0; n < 1 << 20; ++n) {
    if (n < 10) pc::video()[n] = UC(n + 1);
    pc::waitPort(0x3DA, 8, 8);
    pc::waitPort(0x3DA, 8, 0);
    std::int64_t record[2] = {monotonicNs(), std::int64_t(pc::frames())};
    (void)!write(framesPipe, record, sizeof record);
    pc::kbhit();
  }
  pc::int10(0x03);
}

char processState(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  std::size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() ? '?' : line[paren + 2];
}

// Waits up to `limit` for done(); whether it came.
bool until(const std::function<bool()>& done, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

bool rawMode(int tty) {
  termios t{};
  tcgetattr(tty, &t);
  return !(t.c_lflag & (ECHO | ICANON | ISIG));
}

// A shell of our own: a session on the pty whose foreground job is the
// program through the terminal entry, so that the kernel stops it on
// SIGTSTP (a process group with no parent in the session, as a child of
// the test's would be, is never stopped by it). `inJob` runs in the job
// before the program; the shell exits with the job's status (100 + the
// signal that ended it).
struct Job {
  pid_t shell = -1, job = -1;
  // Ends it for good (SIGKILL after `limit`) and returns the shell's status
  // (-2: it had to be killed).
  int wait(std::chrono::seconds limit = 30s) {
    int status = 0;
    if (until([&] { return waitpid(shell, &status, WNOHANG) == shell; }, limit))
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    kill(job, SIGKILL);
    waitpid(shell, &status, 0);
    return -2;
  }
};

Job startJob(Pty& pty, void (*program)(), const std::function<void()>& inJob = nullptr) {
  int pids[2];
  if (pipe(pids) != 0) return {};
  pid_t shell = fork();
  if (shell == 0) {
    close(pty.master);
    setsid();
    ioctl(pty.slave, TIOCSCTTY, 0);
    pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(pty.slave, getpid());
      signal(SIGTTOU, SIG_DFL);
      dup2(pty.slave, 0);
      dup2(pty.slave, 1);
      dup2(pty.slave, 2);
      if (pty.slave > 2) close(pty.slave);
      if (inJob) inJob();
      setenv("COLORTERM", "truecolor", 1);
      char name[] = "vgademo-term";
      char* argv[] = {name, nullptr};
      _exit(vgademo::run(program, 1, argv));
    }
    setpgid(job, job);
    (void)!write(pids[1], &job, sizeof job);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
  }
  close(pids[1]);
  Job j;
  j.shell = shell;
  if (read(pids[0], &j.job, sizeof j.job) != ssize_t(sizeof j.job)) j.job = -1;
  close(pids[0]);
  return j;
}

TEST(TermRun, SigtstpGivesTheTerminalBackAndSigcontTakesItAgainWithoutRacing) {
  Pty pty(80, 25);
  ASSERT_GE(pty.master, 0);
  int times[2];
  ASSERT_EQ(pipe(times), 0);
  fcntl(times[1], F_SETFL, O_NONBLOCK);
  fcntl(times[0], F_SETFL, O_NONBLOCK);
  termios before{};
  tcgetattr(pty.slave, &before);
  Job job = startJob(pty, timedProgram, [&] { framesPipe = times[1]; });
  close(times[1]);
  ASSERT_GT(job.job, 0);
  Reader reader(pty.master);
  auto rawNow = [&] { return rawMode(pty.slave); };
  std::string shown;
  bool drawn = until([&] {
    shown += reader.take();
    return shown.find("\xE2\x96\x80") != std::string::npos;
  }, 30s);
  bool stopped = false, restored = false, rawAgain = false, exited = false;
  std::string whileStopped, afterContinue;
  std::int64_t continuedAt = 0;
  if (drawn) {
    kill(job.job, SIGTSTP);
    stopped = until([&] { return processState(job.job) == 'T'; }, 10s);
    if (stopped) {
      termios during{};
      tcgetattr(pty.slave, &during);
      restored = sameTermios(before, during);
      whileStopped = reader.take();
      std::this_thread::sleep_for(1500ms);  // stopped for 105 frames' time
      continuedAt = monotonicNs();
      kill(job.job, SIGCONT);
      rawAgain = until(rawNow, 10s);
      std::this_thread::sleep_for(500ms);
      afterContinue = reader.take();
    }
  }
  kill(job.job, stopped ? SIGINT : SIGKILL);
  kill(job.job, SIGCONT);
  int status = job.wait();
  exited = status != -2;
  struct Record {
    std::int64_t time, frames;
  };
  std::vector<Record> records;
  for (Record r; read(times[0], &r, sizeof r) == ssize_t(sizeof r);) records.push_back(r);
  close(times[0]);

  ASSERT_TRUE(drawn) << "the program never drew";
  ASSERT_TRUE(stopped) << "SIGTSTP did not stop the program";
  EXPECT_TRUE(restored) << "the terminal's modes while stopped";
  termtest::Screen screen(80, 25);
  screen.feed(shown + whileStopped);
  EXPECT_FALSE(screen.altScreen);
  EXPECT_TRUE(screen.cursorVisible);
  EXPECT_TRUE(screen.attributesDefault());
  EXPECT_TRUE(screen.reportModes.empty());
  EXPECT_EQ(screen.keyboardPushes[1], 0);

  EXPECT_TRUE(rawAgain) << "raw mode after SIGCONT";
  screen.clearWritten();
  screen.feed(afterContinue);
  EXPECT_TRUE(screen.errors.empty()) << screen.errors.front();
  EXPECT_TRUE(screen.altScreen);
  EXPECT_FALSE(screen.cursorVisible);
  EXPECT_EQ(screen.reportModes, (std::set<int>{1003, 1004, 1006})) << "the mouse's reports again";
  EXPECT_EQ(screen.keyboardPushes[1], 1) << "the keyboard protocol again";
  auto l = host::term::fitPicture({80, 25});
  EXPECT_EQ(screen.written.size(), std::size_t(l.width) * l.height) << "the whole picture redrawn";

  EXPECT_TRUE(exited);
  EXPECT_EQ(status, 0);
  // After SIGCONT the PC goes on at 70 frames a second from where it
  // stood, not through the frames of the stopped time at once.
  auto firstAfter = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.time > continuedAt; });
  ASSERT_TRUE(firstAfter != records.begin() && firstAfter != records.end()) << "no frame on both sides of the stop";
  const Record& last = records.back();
  std::int64_t frames = last.frames - std::prev(firstAfter)->frames;
  double seconds = double(last.time - continuedAt) / 1e9;
  EXPECT_LE(double(frames), 70.1 * seconds + 20) << frames << " frames in " << seconds << " s";
}

// --- A terminal that reads nothing ---------------------------------------------

// A program whose every frame changes every cell (its palette cycles over
// a fixed pattern), so that the terminal's buffer is full within a frame
// once nobody reads it.
void cyclingProgram() {
  pc::int10(0x13);
  for (int i = 0; i < kScreenBytes; ++i) pc::video()[i] = UC((i % kScreenW + i / kScreenW) % 256);
  for (int n = 0; n < 1 << 20; ++n) {
    pc::outp(0x3C8, 0);
    for (int e = 0; e < 256; ++e) {
      pc::outp(0x3C9, UC((e + n) % 64));
      pc::outp(0x3C9, UC((e * 3 + n) % 64));
      pc::outp(0x3C9, UC((e * 7 + 2 * n) % 64));
    }
    pc::waitPort(0x3DA, 8, 8);
    pc::waitPort(0x3DA, 8, 0);
    pc::kbhit();
  }
  pc::int10(0x03);
}

// Ended or stopped while the terminal reads nothing (a frozen tmux pane, a
// stalled link), the program does not wait for it for good, and what the
// terminal reads once it reads again is whole sequences that end with the
// way back: the main screen, the cursor, the colours.
TEST(TermRun, LeavesAStalledTerminalRestoredWhenEndedOrStopped) {
  for (int sig : {SIGTERM, SIGTSTP}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGTSTP");
    Pty pty(80, 25);
    ASSERT_GE(pty.master, 0);
    Job job = startJob(pty, cyclingProgram);
    ASSERT_GT(job.job, 0);
    std::string got;
    bool drawn = until([&] {
      got += pty.drain(20ms, 1s);
      return got.find("\xE2\x96\x80") != std::string::npos;
    }, 30s);
    // Nobody reads from here on: the writer fills the terminal and waits.
    std::this_thread::sleep_for(500ms);
    kill(job.job, sig);
    bool left = until([&] {
      return sig == SIGTERM ? kill(job.job, 0) != 0 || processState(job.job) == 'Z' : processState(job.job) == 'T';
    }, 30s);
    got += pty.drain(300ms);
    if (sig == SIGTSTP) {
      kill(job.job, SIGTERM);
      kill(job.job, SIGCONT);
    }
    Reader reader(pty.master);  // the rest, while it ends
    int status = job.wait();
    ASSERT_TRUE(drawn) << "the program never drew";
    EXPECT_TRUE(left) << "it waited for the terminal";
    EXPECT_EQ(status, 0);
    termtest::Screen screen(80, 25);
    screen.feed(got);
    EXPECT_TRUE(screen.errors.empty()) << screen.errors.front();
    EXPECT_FALSE(screen.altScreen);
    EXPECT_TRUE(screen.cursorVisible);
    EXPECT_TRUE(screen.attributesDefault());
    EXPECT_TRUE(screen.reportModes.empty());
    EXPECT_EQ(screen.keyboardPushes[1], 0);
    std::string_view leave = host::term::kLeaveScreen;
    EXPECT_TRUE(got.size() >= leave.size() && got.compare(got.size() - leave.size(), leave.size(), leave) == 0)
        << "the last bytes are not the way back";
  }
}

// What ends a sequence cut in two, in a stream of the renderer's kind.
TEST(TermTty, TheRestOfACutSequenceIsWhatFinishesIt) {
  const std::string out = "\x1b[1;1H\xE2\x96\x80\x1b[38;2;1;2;3mA";
  struct Case {
    std::size_t at;
    std::string rest;
  } cases[] = {{0, ""},      {1, "[1;1H"}, {4, "1H"},          {5, "H"},  {6, ""}, {7, "\x96\x80"},
               {8, "\x80"}, {9, ""},       {11, "38;2;1;2;3m"}, {21, "m"}, {22, ""}, {23, ""}};
  for (const Case& c : cases) {
    std::size_t end = host::term::sequenceEnd(out.data(), out.size(), c.at);
    EXPECT_EQ(out.substr(c.at, end - c.at), c.rest) << "cut at " << c.at;
  }
  // A sequence that the stream itself leaves unfinished ends with it.
  EXPECT_EQ(host::term::sequenceEnd("\x1b[3", 4, 2), 4u);
  EXPECT_EQ(host::term::sequenceEnd("\xE2\x96", 2, 1), 2u);
}

// Started with SIGTSTP ignored (by a parent that would never continue it),
// the program keeps it ignored: a SIGTSTP neither stops it nor gives the
// terminal back.
TEST(TermRun, StartedWithSigtstpIgnoredItStaysUnstoppable) {
  Pty pty(80, 25);
  ASSERT_GE(pty.master, 0);
  Job job = startJob(pty, cyclingProgram, [] { signal(SIGTSTP, SIG_IGN); });
  ASSERT_GT(job.job, 0);
  Reader reader(pty.master);
  bool taken = until([&] { return rawMode(pty.slave); }, 30s);
  auto ignored = [&] {
    std::ifstream f("/proc/" + std::to_string(job.job) + "/status");
    for (std::string line; std::getline(f, line);)
      if (line.rfind("SigIgn:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTSTP - 1) & 1) != 0;
    return false;
  };
  bool stillIgnored = ignored();
  kill(job.job, SIGTSTP);
  // A stop would come at the next frame, within 1/70 s: a second is ample.
  bool stopped = until([&] { return processState(job.job) == 'T'; }, 1s);
  bool raw = rawMode(pty.slave);
  kill(job.job, SIGTERM);
  kill(job.job, SIGCONT);
  int status = job.wait();
  ASSERT_TRUE(taken) << "the program never took the terminal";
  EXPECT_TRUE(stillIgnored) << "SIGTSTP is no longer ignored";
  EXPECT_FALSE(stopped);
  EXPECT_TRUE(raw) << "the terminal was given back";
  EXPECT_EQ(status, 0);
}

// The lines of `text` in order, each somewhere after the one before.
bool inOrder(const std::string& text, std::initializer_list<std::string_view> lines) {
  std::size_t at = 0;
  for (std::string_view l : lines) {
    std::size_t found = text.find("\n" + std::string(l) + "\n", at == 0 ? 0 : at - 1);
    if (found == std::string::npos) return false;
    at = found + l.size() + 2;
  }
  return true;
}

// A program in the terminal reads the terminal's sequences as the PC's
// keys (Up as 0 then 72, Shift+F1 as 0 then 84, Left held and released),
// its mouse reports and the tick; F12, the terminal's screenshot key,
// reaches the PC at no level and writes the frame handed over as the
// capture tool's PNG of the same frame, told in one line once the terminal
// is back. bin/keyprobe-term prints what it reads on stderr, here a file;
// the terminal is the pty, and the current directory one of the test's.
TEST(TermRun, AProgramReadsTheTerminalsKeysMouseAndTickAndF12TakesTheFrame) {
  Pty pty(80, 25);
  ASSERT_GE(pty.master, 0);
  char log[] = "/tmp/keyprobe-term-XXXXXX";
  int logFd = mkstemp(log);
  ASSERT_GE(logFd, 0);
  char dir[] = "/tmp/keyprobe-shot-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir) != 0) _exit(126);
    close(pty.master);
    setsid();
    ioctl(pty.slave, TIOCSCTTY, 0);
    dup2(pty.slave, 0);
    dup2(pty.slave, 1);
    dup2(logFd, 2);
    setenv("COLORTERM", "truecolor", 1);
    execl(VGADEMO_BIN_DIR "/keyprobe-term", "keyprobe-term", (char*)nullptr);
    _exit(127);
  }
  close(logFd);
  auto send = [&](std::string_view s) {
    ASSERT_EQ(write(pty.master, s.data(), s.size()), ssize_t(s.size()));
    pty.drain(250ms, 5s);
  };
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (out.find("\xE2\x96\x80") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    out += pty.drain(100ms, 1s);
  send("\x1b[A");
  send("\x1b[1;2P");
  send("\x1b[24~");
  send("\x1b[D");
  send("\x1b[<0;40;12M");
  send("\x1b[<0;40;12m");
  pty.drain(1200ms, 5s);  // past a second: a tick line
  send("\x1b");
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) pty.drain(50ms, 1s);
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::ifstream in(log);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(log);
  got = "\n" + got;
  EXPECT_TRUE(ended) << "Esc did not end it";
  EXPECT_TRUE(inOrder(got, {"getch 0", "getch 72", "getch 0", "getch 84", "getch 0", "getch 75", "down E04B",
                            "up E04B"}))
      << got;
  EXPECT_TRUE(inOrder(got, {"mouse 320 100 0", "tick 0"})) << got;
  EXPECT_NE(got.find(" 1\n"), std::string::npos) << "no press in a mouse line:" << got;
  EXPECT_TRUE(inOrder(got, {"tick 18"})) << got;
  EXPECT_EQ(got.find("down 58"), std::string::npos) << "F12 reached the PC:" << got;
  EXPECT_TRUE(inOrder(got, {"getch 27"})) << got;

  // One picture, named by the program and the frame, and its line told
  // after the program's own (held while the terminal was the demo's).
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
  ASSERT_EQ(files.size(), 1u) << "files in " << dir << ": " << files.size();
  const std::string& name = files[0];
  unsigned long long frame = 0;
  int used = 0;
  ASSERT_EQ(std::sscanf(name.c_str(), "keyprobe-%llu.png%n", &frame, &used), 1) << name;
  ASSERT_EQ(std::size_t(used), name.size()) << name;
  std::size_t told = got.find("\nkeyprobe-term: screenshot " + name + "\n");
  EXPECT_NE(told, std::string::npos) << got;
  EXPECT_GT(told, got.find("\ngetch 27\n")) << "told before the terminal was back:" << got;
  testing_support::Decoded shot = testing_support::decode(std::string(dir) + "/" + name);
  ASSERT_EQ(shot.error, "");
  EXPECT_EQ(shot.width, 320u);
  EXPECT_EQ(shot.height, 200u);
  EXPECT_EQ(shot.bitDepth, 8);
  EXPECT_EQ(shot.colorType, PNG_COLOR_TYPE_PALETTE);
  // Nothing on keyprobe's screen moved before the mouse did: the capture
  // tool's frame of that number, run without keys, is the same picture.
  std::string capDir = std::string(dir) + "/capture";
  std::string cmd = VGADEMO_BIN_DIR "/keyprobe-capture --png " + capDir + " --frames " + std::to_string(frame) + ":" +
                    std::to_string(frame) + " >/dev/null 2>&1";
  ASSERT_EQ(mkdir(capDir.c_str(), 0700), 0);
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  char capName[32];
  std::snprintf(capName, sizeof capName, "/frame-%06llu.png", frame);
  testing_support::Decoded cap = testing_support::decode(capDir + capName);
  ASSERT_EQ(cap.error, "");
  EXPECT_TRUE(shot.pixels == cap.pixels) << "the screen's bytes differ from the capture's frame " << frame;
  EXPECT_TRUE(shot.palette == cap.palette) << "the palette differs from the capture's frame " << frame;
  std::filesystem::remove_all(dir);
}

}  // namespace
