// Start-up of the real program as a person sees it: from its launch to the
// first frame in its window, and to the window being mapped. Needs an X
// server (DISPLAY; Xvfb will do): the window's drawing is observed through
// the X server's DAMAGE extension, so the figure includes everything the
// program does before its first frame reaches the screen (loading its
// libraries, opening the display and the sound device, booting the PC,
// the mode switch and the first retrace).
//
//   DISPLAY=:99 build/release/bin/bench_startup
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Waits up to `ms` for the next X event; false on time-out.
bool nextEvent(Display* d, XEvent& e, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!XPending(d)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, int(left));
  }
  XNextEvent(d, &e);
  return true;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  Display* d = XOpenDisplay(nullptr);
  int damageEvent = 0, damageError = 0;
  if (!d || !XDamageQueryExtension(d, &damageEvent, &damageError)) {
    state.SkipWithError("needs an X server with the DAMAGE extension (set DISPLAY)");
    if (d) XCloseDisplay(d);
    return;
  }
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  const std::string exe = VGADEMO_BIN_DIR "/vgademo";
  const std::string assets = VGADEMO_SOURCE_DIR "/assets";
  double mappedMs = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, assets.c_str());
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    pid_t pid = 0;
    auto start = Clock::now();
    int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("cannot start vgademo");
      break;
    }
    // Every window the program creates is watched from its creation on; its
    // first frame is the first drawing in any of them.
    Clock::time_point mapped{}, drawn{};
    XEvent e;
    while (drawn == Clock::time_point{} && nextEvent(d, e, 5000)) {
      if (e.type == CreateNotify) XDamageCreate(d, e.xcreatewindow.window, XDamageReportNonEmpty);
      else if (e.type == MapNotify && mapped == Clock::time_point{}) mapped = Clock::now();
      else if (e.type == damageEvent + XDamageNotify) drawn = Clock::now();
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (drawn == Clock::time_point{}) {
      state.SkipWithError("no frame within 5 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
    mappedMs += std::chrono::duration<double, std::milli>(mapped - start).count();
    // What is left of this run's windows.
    while (nextEvent(d, e, 50)) {
    }
  }
  state.counters["mapped_ms"] = benchmark::Counter(mappedMs, benchmark::Counter::kAvgIterations);
  XCloseDisplay(d);
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
