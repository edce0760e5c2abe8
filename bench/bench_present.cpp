// The window's present path, per displayed frame, all of it on the PC's
// thread at the frame's hand-over. Goals: the DAC conversion of a frame
// (host::frameToArgb) at most 50 us; the sink's part well under 1 ms: the
// CPU's scaling into the window's pixels (BM_ScaleFrame) and the copy to
// the screen (BM_WindowShow*).
//
// BM_WindowShow* open a real window when the environment has a display
// (DISPLAY=:99 under Xvfb, say); the label names the SDL video driver and
// the way of drawing, which decide the figure. Without a display SDL falls back to
// its offscreen driver: the figure then leaves out the copy to a screen.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/present/present.h"
#include "host/present/scale.h"
#include "host/window/sdl_audio.h"
#include "host/window/sdl_sink.h"
#include "host/window/sdl_window.h"
#include "pc/front_end.h"

namespace {

struct Frame {
  std::vector<UC> video = std::vector<UC>(kScreenBytes);
  std::vector<UC> dac = std::vector<UC>(kPaletteBytes);
  Frame() {
    std::mt19937 rng(7);
    for (UC& v : video) v = UC(rng());
    for (UC& c : dac) c = UC(rng() % 64);
  }
};

void BM_FrameToArgb(benchmark::State& state) {
  Frame f;
  std::vector<std::uint32_t> argb(kScreenBytes);
  for (auto _ : state) {
    host::frameToArgb(f.video.data(), f.dac.data(), argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_FrameToArgb)->Unit(benchmark::kMicrosecond);

// The CPU's scaling of a frame into the window's 4:3 area, per frame: what
// a window that no GPU draws costs 70 times a second. Arguments: the area.
void BM_ScaleFrame(benchmark::State& state) {
  Frame f;
  int w = int(state.range(0)), h = int(state.range(1));
  host::Scaler s;
  s.configure(w, h, host::layoutFor(w, h).prescale);
  std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
  for (auto _ : state) {
    s.scale(f.video.data(), f.dac.data(), out.data(), std::ptrdiff_t(w) * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleFrame)->Args({320, 240})->Args({640, 480})->Args({960, 720})->Args({1440, 1080})->Unit(benchmark::kMicrosecond);

// One audio buffer of the square wave (512 samples, about 11 ms of sound).
void BM_SpeakerFill(benchmark::State& state) {
  host::Speaker speaker;  // never opened: fill() alone
  speaker.setFrequency(440);
  float out[512];
  for (auto _ : state) {
    speaker.fill(out, 512);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_SpeakerFill)->Unit(benchmark::kMicrosecond);

// The sink's whole part of a frame, on the PC's thread: the window's events,
// the comparison with the frame on screen and, when it changed, the drawing.
// SDL on its offscreen driver: the scaling into the window's pixels without
// the copy to an X server.
void sinkFrame(benchmark::State& state, bool change) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::unique_ptr<host::SdlSink> sink;
  try {
    sink = std::make_unique<host::SdlSink>();
  } catch (const host::SdlError& e) {
    state.SkipWithError(e.what());
  }
  unsetenv("SDL_VIDEODRIVER");  // the window benchmarks want a real display
  unsetenv("SDL_AUDIODRIVER");
  if (!sink) return;
  pc::boot(pc::Clock::Virtual, sink.get());
  pc::int10(0x13);  // opens the window
  Frame f;
  pc::Frame frame{0, 0, f.video.data(), f.dac.data(), 0};
  for (auto _ : state) {
    if (change) f.dac[3] = UC((f.dac[3] + 1) & 63);
    sink->frame(frame);
  }
}
void BM_SinkFrameChanged(benchmark::State& state) { sinkFrame(state, true); }
void BM_SinkFrameUnchanged(benchmark::State& state) { sinkFrame(state, false); }
BENCHMARK(BM_SinkFrameChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SinkFrameUnchanged)->Unit(benchmark::kMicrosecond);

// A window at its default size, opened once for the whole run (SDL does not
// always find its X11 driver again after SDL_Quit in the same process).
struct WindowFixture {
  host::Window window;
  std::string error;
  WindowFixture() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    try {
      window.open();
    } catch (const host::SdlError& e) {
      error = e.what();
    }
  }
  std::string label() const {
    return std::string(SDL_GetCurrentVideoDriver()) + "/" + window.rendererName();
  }
};

WindowFixture& fixture() {
  static WindowFixture w;
  return w;
}

// A changed frame each time (the palette cycles, as in the plasma scene):
// DAC conversion, upload, nearest prescale, smooth scaling, present.
void BM_WindowShowChangedFrame(benchmark::State& state) {
  WindowFixture& w = fixture();
  if (!w.error.empty()) {
    state.SkipWithError(w.error.c_str());
    return;
  }
  Frame f;
  int step = 0;
  for (auto _ : state) {
    f.dac[3] = UC(++step & 63);
    w.window.show(f.video.data(), f.dac.data());
    SDL_PumpEvents();
  }
  state.SetLabel(w.label());
}
BENCHMARK(BM_WindowShowChangedFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The frame on screen again: only the comparison that skips the present.
void BM_WindowShowSameFrame(benchmark::State& state) {
  WindowFixture& w = fixture();
  if (!w.error.empty()) {
    state.SkipWithError(w.error.c_str());
    return;
  }
  Frame f;
  w.window.show(f.video.data(), f.dac.data());
  for (auto _ : state) w.window.show(f.video.data(), f.dac.data());
  state.SetLabel(w.label());
}
BENCHMARK(BM_WindowShowSameFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
