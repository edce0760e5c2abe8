// The window front end's parts that need no screen: the DAC conversion,
// the key mapping, the square wave, and the sink's event
// handling on SDL's offscreen video driver. tests/window_test.sh runs the
// real program under an X server.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "host/present/present.h"
#include "host/posix/host_clock.h"
#include "host/window/sdl_audio.h"
#include "host/posix/stop_signals.h"
#include "host/window/sdl_sink.h"
#include "host/window/sdl_window.h"
#include "pc/front_end.h"

namespace {

TEST(Present, Dac6to8RoundsEveryLevelAndIgnoresTheHighBits) {
  for (int v = 0; v < 256; ++v) {
    int want = int(std::floor((v & 63) * 255.0 / 63.0 + 0.5));
    EXPECT_EQ(host::dac6to8(UC(v)), want) << v;
  }
}

TEST(Present, FrameToArgbMapsEveryIndexAtEveryPositionThroughTheDac) {
  std::vector<UC> dac(kPaletteBytes);
  for (int i = 0; i < 256; ++i) {
    dac[3 * i] = UC(i & 63);
    dac[3 * i + 1] = UC(i >> 2);
    dac[3 * i + 2] = UC((i * 7) & 63);
  }
  // Index (i * 13 + row) % 256: every index lands at every column mod 8.
  std::vector<UC> video(kScreenBytes);
  for (int i = 0; i < kScreenBytes; ++i) video[i] = UC((i * 13 + i / 320) & 255);
  std::vector<std::uint32_t> argb(kScreenBytes, 0);
  host::frameToArgb(video.data(), dac.data(), argb.data());
  int wrong = 0;
  for (int i = 0; i < kScreenBytes; ++i) {
    int c = video[i];
    std::uint32_t want = 0xFF000000u | std::uint32_t(host::dac6to8(dac[3 * c])) << 16 |
                         std::uint32_t(host::dac6to8(dac[3 * c + 1])) << 8 | host::dac6to8(dac[3 * c + 2]);
    if (argb[i] != want && ++wrong < 5) ADD_FAILURE() << "pixel " << i << " index " << c;
  }
  EXPECT_EQ(wrong, 0);
}

SDL_Keysym key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k = {};
  k.sym = sym;
  k.mod = mod;
  return k;
}

TEST(SdlSink, KeyCodesAreAsciiForPrintableAndEditingKeysAndNoneForModifiers) {
  struct Case { SDL_Keycode sym; Uint16 mod; int code; };
  const Case cases[] = {
      {SDLK_a, KMOD_NONE, 'a'}, {SDLK_a, KMOD_LSHIFT, 'A'}, {SDLK_z, KMOD_CAPS, 'Z'},
      {SDLK_a, KMOD_RSHIFT | KMOD_CAPS, 'a'}, {SDLK_SPACE, KMOD_NONE, ' '},
      {SDLK_1, KMOD_LSHIFT, '1'}, {SDLK_SLASH, KMOD_NONE, '/'},
      {SDLK_RETURN, KMOD_NONE, 13}, {SDLK_KP_ENTER, KMOD_NONE, 13}, {SDLK_ESCAPE, KMOD_NONE, 27},
      {SDLK_BACKSPACE, KMOD_NONE, 8}, {SDLK_TAB, KMOD_NONE, 9},
      {SDLK_F1, KMOD_NONE, 0}, {SDLK_UP, KMOD_NONE, 0}, {SDLK_DELETE, KMOD_NONE, 0},
      {SDLK_KP_5, KMOD_NONE, 0},
      {SDLK_LSHIFT, KMOD_LSHIFT, -1}, {SDLK_RSHIFT, KMOD_NONE, -1}, {SDLK_LCTRL, KMOD_NONE, -1},
      {SDLK_RCTRL, KMOD_NONE, -1}, {SDLK_LALT, KMOD_NONE, -1}, {SDLK_RALT, KMOD_NONE, -1},
      {SDLK_LGUI, KMOD_NONE, -1}, {SDLK_RGUI, KMOD_NONE, -1}, {SDLK_MODE, KMOD_NONE, -1},
      {SDLK_CAPSLOCK, KMOD_NONE, -1}, {SDLK_NUMLOCKCLEAR, KMOD_NONE, -1},
      {SDLK_SCROLLLOCK, KMOD_NONE, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(host::keyCode(key(c.sym, c.mod)), c.code) << SDL_GetKeyName(c.sym);
}

TEST(SdlSink, OnlyAltEnterTogglesFullscreen) {
  EXPECT_TRUE(host::isFullscreenToggle(key(SDLK_RETURN, KMOD_LALT)));
  EXPECT_TRUE(host::isFullscreenToggle(key(SDLK_KP_ENTER, KMOD_RALT | KMOD_NUM)));
  EXPECT_FALSE(host::isFullscreenToggle(key(SDLK_RETURN)));
  EXPECT_FALSE(host::isFullscreenToggle(key(SDLK_RETURN, KMOD_LCTRL)));
  EXPECT_FALSE(host::isFullscreenToggle(key(SDLK_a, KMOD_LALT)));
}

// Paused, the PC's host clock stands still; afterwards it runs on from
// where it stood, the paused time left out, and its sleeps are on that
// clock too.
TEST(MonotonicClock, LeavesOutThePausedTimeInReadingsAndSleeps) {
  using namespace std::chrono;
  host::MonotonicClock clock;
  auto raw = [] { return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count(); };
  std::int64_t raw0 = raw(), c0 = clock.now();
  clock.pause();
  std::int64_t stood = clock.now();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(clock.now(), stood);
  EXPECT_TRUE(clock.paused());
  clock.resume();
  std::int64_t c1 = clock.now(), raw1 = raw();
  EXPECT_FALSE(clock.paused());
  EXPECT_GE(c1, stood);
  EXPECT_GE((raw1 - raw0) - (c1 - c0), 30'000'000);  // the pause is not on the clock
  std::int64_t until = clock.now() + 2'000'000;
  clock.sleepUntil(until);
  EXPECT_GE(clock.now(), until);
}

// Two asks to pause (the window's Pause key, then a stop) are one pause,
// from the first: the second neither restarts it nor loses the time before it.
TEST(MonotonicClock, ASecondPauseWhilePausedKeepsTheFirstOnesStart) {
  using namespace std::chrono;
  host::MonotonicClock clock;
  auto raw = [] { return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count(); };
  std::int64_t raw0 = raw(), c0 = clock.now();
  clock.pause();
  std::int64_t stood = clock.now();
  std::this_thread::sleep_for(30ms);
  clock.pause();
  EXPECT_EQ(clock.now(), stood);
  std::this_thread::sleep_for(30ms);
  clock.resume();
  std::int64_t c1 = clock.now(), raw1 = raw();
  EXPECT_FALSE(clock.paused());
  EXPECT_GE((raw1 - raw0) - (c1 - c0), 60'000'000) << "the time before the second pause is on the clock";
}

TEST(SdlAudio, SquareWaveKeepsItsPeriodAcrossBuffers) {
  host::Speaker speaker;  // not opened: 48000 samples a second
  ASSERT_EQ(speaker.sampleRate(), 48000);
  speaker.setFrequency(480);  // 100 samples a period
  std::vector<float> out(1000);
  for (int at = 0; at < 1000; at += 37) speaker.fill(out.data() + at, std::min(37, 1000 - at));
  for (int i = 0; i < 1000; ++i) {
    bool high = i % 100 < 50;
    ASSERT_EQ(out[i] > 0, high) << i;
    ASSERT_EQ(std::fabs(out[i]), std::fabs(out[0])) << i;
  }
  EXPECT_GT(out[0], 0.0f);
  EXPECT_LE(out[0], 1.0f);
}

TEST(SdlAudio, SilentWhenOffOrAboveWhatTheSampleRateCanCarry) {
  host::Speaker speaker;
  for (unsigned hz : {0u, 24000u, 65535u}) {
    speaker.setFrequency(hz);
    std::vector<float> out(256, 1.0f);
    speaker.fill(out.data(), 256);
    for (float v : out) ASSERT_EQ(v, 0.0f) << hz;
  }
}

// Both ways of drawing, on SDL's offscreen driver: a frame of one colour
// fills the 4:3 area with it and leaves the bars black; a frame that
// changes only some rows, or a palette entry only some rows show, gives the
// same picture as drawing it whole.
TEST(SdlWindow, BothWaysOfDrawingFillTheAreaAndRedrawChangedRowsAlike) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen SDL video: " << SDL_GetError();
  for (auto how : {host::Window::Drawing::Surface, host::Window::Drawing::Renderer}) {
    host::Window window;
    window.open(how);
    SCOPED_TRACE(window.rendererName());
    std::vector<UC> video(kScreenBytes, 5), dac(kPaletteBytes, 0);
    // A renderer with vsync presents at most once per display frame: each
    // step waits longer than that, so that every step is presented.
    auto show = [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      window.show(video.data(), dac.data());
    };
    auto redrawWhole = [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      window.invalidate();
      window.redrawIfNeeded();
    };
    dac[15] = 63, dac[16] = 32, dac[17] = 1;  // entry 5
    dac[18] = 10, dac[19] = 63, dac[20] = 40;  // entry 6
    show();
    std::vector<std::uint32_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(window.readPixels(rgb, w, h)) << SDL_GetError();
    host::Layout l = host::layoutFor(w, h);
    ASSERT_EQ(w, 960);
    ASSERT_EQ(h, 720);
    const std::uint32_t five = 0xFF8204u;  // 63, 32, 1 on 8 bits: 255, 130, 4
    int wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool inside = x >= l.area.x && x < l.area.x + l.area.w && y >= l.area.y && y < l.area.y + l.area.h;
        std::uint32_t p = rgb[std::size_t(y * w + x)] & 0xFFFFFFu;
        (inside ? wrongInside : wrongOutside) += p != (inside ? five : 0u);
      }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);

    for (int y = 40; y < 90; ++y)
      for (int x = y; x < 320; x += 3) video[std::size_t(320 * y + x)] = 6;
    show();
    std::vector<std::uint32_t> partial;
    ASSERT_TRUE(window.readPixels(partial, w, h));
    redrawWhole();
    std::vector<std::uint32_t> whole;
    ASSERT_TRUE(window.readPixels(whole, w, h));
    EXPECT_EQ(partial, whole);
    EXPECT_NE(partial, rgb);

    // A palette entry that only rows 40..89 show changes: those rows are
    // drawn again, and the picture is the one a whole redraw gives.
    dac[19] = 0;
    show();
    ASSERT_TRUE(window.readPixels(partial, w, h));
    redrawWhole();
    ASSERT_TRUE(window.readPixels(whole, w, h));
    EXPECT_EQ(partial, whole);
    std::vector<std::uint32_t> before = whole;
    dac[18] = 63;  // and again, so the second step is not the first one's redraw
    show();
    ASSERT_TRUE(window.readPixels(partial, w, h));
    EXPECT_NE(partial, before);
    redrawWhole();
    ASSERT_TRUE(window.readPixels(whole, w, h));
    EXPECT_EQ(partial, whole);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The sink on SDL's offscreen driver: a window nobody sees, but the same
// events and the same drawing calls, all at the PC's frame hand-overs.
class SdlSinkOffscreen : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    try {
      sink_ = std::make_unique<host::SdlSink>();
    } catch (const host::SdlError& e) {
      GTEST_SKIP() << "no offscreen SDL video: " << e.what();
    }
    pc::boot(pc::Clock::Virtual, sink_.get());
    pc::int10(0x13);
    ASSERT_TRUE(sink_->windowOpen());
  }
  void TearDown() override {
    sink_.reset();
    }

  static void nextFrame() {
    pc::waitPort(0x3DA, 8, 0);
    pc::waitPort(0x3DA, 8, 8);
  }
  static void pushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym = key(sym, mod);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  std::unique_ptr<host::SdlSink> sink_;
};

TEST_F(SdlSinkOffscreen, KeyPressesReachTheKeyboardBufferAtTheNextFrame) {
  pushKey(SDLK_x);
  pushKey(SDLK_LSHIFT, KMOD_LSHIFT);            // a modifier alone: nothing
  pushKey(SDLK_RETURN, KMOD_LALT);              // the fullscreen switch: nothing
  pushKey(SDLK_x, KMOD_NONE, 1);                // auto-repeat counts
  pushKey(SDLK_RETURN);
  EXPECT_EQ(pc::keysWaiting(), 0);
  nextFrame();
  ASSERT_EQ(pc::keysWaiting(), 3);
  EXPECT_EQ(pc::getch(), 'x');
  EXPECT_EQ(pc::getch(), 'x');
  EXPECT_EQ(pc::getch(), 13);
}

// The Pause key holds the PC at the frame's hand-over, its clock stopped,
// until the next key, which the PC never gets; a held-down Pause, a
// modifier alone and Alt+Enter do not end the pause. The key that ends it
// comes from another thread a while later, with a key after it and the
// window's closing (a pause that never ended would still stop there).
TEST_F(SdlSinkOffscreen, PauseHoldsThePcAndItsClockUntilTheNextKeyWhichItSwallows) {
  using namespace std::chrono;
  host::MonotonicClock clock;
  sink_->setClock(&clock);
  pushKey(SDLK_a);  // before the pause: a key
  pushKey(SDLK_PAUSE);
  pushKey(SDLK_PAUSE, KMOD_NONE, 1);
  pushKey(SDLK_LSHIFT, KMOD_LSHIFT);
  pushKey(SDLK_LALT, KMOD_LALT);
  pushKey(SDLK_RETURN, KMOD_LALT);
  constexpr auto kHeld = milliseconds(200);
  std::thread later([&] {
    std::this_thread::sleep_for(kHeld);
    SDL_Event e[3] = {};
    for (int i : {0, 1}) {
      e[i].type = SDL_KEYDOWN;
      e[i].key.state = SDL_PRESSED;
      e[i].key.keysym = key(i == 0 ? SDLK_x : SDLK_b);
    }
    e[2].type = SDL_QUIT;
    SDL_PeepEvents(e, 3, SDL_ADDEVENT, 0, 0);  // all three at once
  });
  auto wall0 = steady_clock::now();
  std::int64_t pc0 = clock.now();
  EXPECT_THROW(nextFrame(), host::Stop);
  later.join();
  std::int64_t wall = duration_cast<nanoseconds>(steady_clock::now() - wall0).count(), pc = clock.now() - pc0;
  EXPECT_FALSE(clock.paused());
  EXPECT_GE(wall, duration_cast<nanoseconds>(kHeld).count());
  EXPECT_LT(pc, wall - 150'000'000) << "the clock ran while paused";
  ASSERT_EQ(pc::keysWaiting(), 2);
  EXPECT_EQ(pc::getch(), 'a');
  EXPECT_EQ(pc::getch(), 'b');
}

// The Pause key itself ends a pause as well, and a stop while paused ends
// the program.
TEST_F(SdlSinkOffscreen, PauseAgainPlaysOnAndClosingTheWindowEndsAPause) {
  host::MonotonicClock clock;
  sink_->setClock(&clock);
  pushKey(SDLK_PAUSE);
  pushKey(SDLK_PAUSE);
  pushKey(SDLK_c);
  nextFrame();
  EXPECT_FALSE(clock.paused());
  ASSERT_EQ(pc::keysWaiting(), 1);
  EXPECT_EQ(pc::getch(), 'c');

  pushKey(SDLK_PAUSE);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_THROW(nextFrame(), host::Stop);
  EXPECT_FALSE(clock.paused());
}

TEST_F(SdlSinkOffscreen, ClosingTheWindowStopsThePcAtItsNextFrame) {
  nextFrame();
  SDL_Event e = {};
  e.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  for (int i = 0; i < 100; ++i) pc::inp(0x3DA);  // no frame starts: nothing happens yet
  EXPECT_THROW(nextFrame(), host::Stop);
  EXPECT_THROW(pc::int10(3), host::Stop);
}

TEST_F(SdlSinkOffscreen, TextModeClosesTheWindowAndModeSwitchesTakeKeysToo) {
  pc::int10(3);
  EXPECT_FALSE(sink_->windowOpen());
  pushKey(SDLK_q);
  pc::int10(0x13);
  EXPECT_EQ(pc::keysWaiting(), 1);
  EXPECT_TRUE(sink_->windowOpen());
}

// A frame is drawn at its hand-over, on the PC's thread: what the window
// shows is the frame just handed over, changed rows and palette alike.
TEST_F(SdlSinkOffscreen, EachFrameIsOnScreenWhenItsHandOverReturns) {
  std::vector<std::uint32_t> before, after;
  int w = 0, h = 0;
  nextFrame();
  ASSERT_TRUE(sink_->window().readPixels(before, w, h));
  for (int i = 320 * 95; i < 320 * 106; ++i) pc::video()[i] = 1;  // default palette: blue
  nextFrame();
  ASSERT_TRUE(sink_->window().readPixels(after, w, h));
  host::Layout l = host::layoutFor(w, h);
  int y = l.area.y + l.area.h / 2, x = l.area.x + l.area.w / 2;
  EXPECT_EQ(before[std::size_t(y * w + x)] & 0xFFFFFFu, 0u);
  EXPECT_EQ(after[std::size_t(y * w + x)] & 0xFFFFFFu, 0x0000AAu);
  pc::outp(0x3C8, 1);
  for (int c : {63, 0, 0}) pc::outp(0x3C9, UC(c));
  nextFrame();
  ASSERT_TRUE(sink_->window().readPixels(after, w, h));
  EXPECT_EQ(after[std::size_t(y * w + x)] & 0xFFFFFFu, 0xFF0000u);
}

// A signal only raises a flag, which the next frame turns into the end; in
// a child process, since the flag stays raised.
TEST_F(SdlSinkOffscreen, SigtermStopsThePcAtItsNextFrame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // SDL runs threads
  EXPECT_EXIT(
      {
        host::installStopSignals();
        std::raise(SIGTERM);
        try {
          nextFrame();
        } catch (const host::Stop&) {
          std::exit(0);
        }
        std::exit(2);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
