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

#include <unistd.h>

#include <set>
#include <string>

#include <vgademo/mouse.h>
#include <vgademo/pc.h>

#include "host/common/key_action.h"
#include "host/common/keys.h"
#include "host/present/layout.h"
#include "host/present/present.h"
#include "host/common/program_name.h"
#include "host/posix/host_clock.h"
#include "host/window/sdl_audio.h"
#include "host/posix/stop_signals.h"
#include "host/window/sdl_keys.h"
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

// The scancode of a key the tests press: SDL names the keys that type no
// character by their scancode, and the letters sit in order.
SDL_Scancode scancodeOf(SDL_Keycode sym) {
  if (sym & SDLK_SCANCODE_MASK) return SDL_Scancode(sym & ~SDLK_SCANCODE_MASK);
  if (sym >= 'a' && sym <= 'z') return SDL_Scancode(SDL_SCANCODE_A + (sym - 'a'));
  switch (sym) {
    case SDLK_RETURN: return SDL_SCANCODE_RETURN;
    case SDLK_ESCAPE: return SDL_SCANCODE_ESCAPE;
    case SDLK_SPACE: return SDL_SCANCODE_SPACE;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

SDL_Keysym key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k = {};
  k.sym = sym;
  k.scancode = scancodeOf(sym);
  k.mod = mod;
  return k;
}

// Every entry of the window's table names a key of the PC's, at most one
// scancode is mapped twice (the ISO key beside Enter, wired as Backslash),
// and every key of the PC's table can be pressed in the window.
TEST(SdlKeys, TheTableNamesEveryPcKeyFromDistinctScancodes) {
  std::set<int> scancodes;
  std::set<const host::Key*> reached;
  for (const host::SdlKey& k : host::kSdlKeys) {
    const host::Key* pcKey = host::findKey(k.name);
    ASSERT_NE(pcKey, nullptr) << k.name;
    EXPECT_TRUE(scancodes.insert(k.scancode).second) << SDL_GetScancodeName(k.scancode);
    EXPECT_EQ(host::keyForScancode(k.scancode), pcKey);
    reached.insert(pcKey);
  }
  EXPECT_EQ(reached.size(), std::size(host::kKeys));
  EXPECT_EQ(std::size(host::kSdlKeys), std::size(host::kKeys) + 1);
  EXPECT_EQ(host::keyForScancode(SDL_SCANCODE_PAUSE), nullptr);
  EXPECT_EQ(host::keyForScancode(SDL_SCANCODE_LGUI), nullptr);
}

// What a key event is to the window: the PC's keys go to the program
// (modifiers too), the reserved ones are the window's, and keys the PC
// has none of go nowhere.
TEST(SdlSink, KeyEventsAreReservedKeysOrThePrograms) {
  struct Case {
    SDL_Scancode sc;
    Uint16 mod;
    host::KeyAction want;
  } cases[] = {
      {SDL_SCANCODE_A, KMOD_NONE, host::KeyAction::ToProgram},
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, host::KeyAction::ToProgram},
      {SDL_SCANCODE_C, KMOD_LCTRL, host::KeyAction::ToProgram},
      {SDL_SCANCODE_RETURN, KMOD_NONE, host::KeyAction::ToProgram},
      {SDL_SCANCODE_RETURN, KMOD_LALT, host::KeyAction::FullScreen},
      {SDL_SCANCODE_KP_ENTER, KMOD_RALT | KMOD_NUM, host::KeyAction::FullScreen},
      {SDL_SCANCODE_RETURN, KMOD_LCTRL, host::KeyAction::ToProgram},
      {SDL_SCANCODE_PAUSE, KMOD_NONE, host::KeyAction::Pause},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, host::KeyAction::Screenshot},
      {SDL_SCANCODE_F12, KMOD_LCTRL, host::KeyAction::Screenshot},
      {SDL_SCANCODE_F12, KMOD_RSHIFT, host::KeyAction::Gif},
      {SDL_SCANCODE_F11, KMOD_NONE, host::KeyAction::ToProgram},
      {SDL_SCANCODE_LGUI, KMOD_NONE, host::KeyAction::None},
  };
  for (const Case& c : cases) {
    SDL_KeyboardEvent e = {};
    e.keysym.scancode = c.sc;
    e.keysym.mod = c.mod;
    EXPECT_EQ(host::keyAction(host::press(e), false), c.want) << SDL_GetScancodeName(c.sc) << " mod " << c.mod;
  }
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
  static void releaseKey(SDL_Keycode sym) {
    SDL_Event e = {};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym = key(sym);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  std::unique_ptr<host::SdlSink> sink_;
};

// Each key goes to the PC as its make and break codes at the next frame,
// modifiers too, so the BIOS gives what it gave: Up 0 then 72, Ctrl+C 3,
// Shift+F1 0 then 84, Alt+X 0 then 45; a repeat is typematic repeat.
TEST_F(SdlSinkOffscreen, KeysReachThePcAsMakeAndBreakCodesAtTheNextFrame) {
  pushKey(SDLK_UP);
  releaseKey(SDLK_UP);
  pushKey(SDLK_LCTRL, KMOD_LCTRL);
  pushKey(SDLK_c, KMOD_LCTRL);
  releaseKey(SDLK_c);
  releaseKey(SDLK_LCTRL);
  pushKey(SDLK_LSHIFT, KMOD_LSHIFT);
  pushKey(SDLK_F1, KMOD_LSHIFT);
  releaseKey(SDLK_F1);
  releaseKey(SDLK_LSHIFT);
  pushKey(SDLK_LALT, KMOD_LALT);
  pushKey(SDLK_x, KMOD_LALT);
  releaseKey(SDLK_x);
  releaseKey(SDLK_LALT);
  pushKey(SDLK_a);
  pushKey(SDLK_a, KMOD_NONE, 1);
  EXPECT_EQ(pc::keysWaiting(), 0);
  nextFrame();
  EXPECT_EQ(pc::keyDown(0x1E), 1) << "a is still held";
  EXPECT_EQ(pc::keyDown(0x1D) + pc::keyDown(0x2A) + pc::keyDown(0x38), 0) << "the modifiers went up";
  const int want[] = {0, 72, 3, 0, 84, 0, 45, 'a', 'a'};
  ASSERT_EQ(pc::keysWaiting(), 6);  // a word a key; getch gives an extended key's in two
  for (int w : want) EXPECT_EQ(pc::getch(), w);
  releaseKey(SDLK_a);
  nextFrame();
  EXPECT_EQ(pc::keyDown(0x1E), 0);
}

// A reserved key reaches the PC at no level, nor does its release or its
// repeat: Alt+Enter's Alt does (it is a key of its own), its Enter not;
// the screenshot key writes the frame on screen and nothing else changes.
TEST_F(SdlSinkOffscreen, ReservedKeysReachThePcAtNoLevel) {
  int port60 = 0;
  static int bytes;
  bytes = 0;
  pc::setvect(9, [] {
    ++bytes;
    pc::inp(0x60);
    pc::outp(0x20, 0x20);
  });
  pushKey(SDLK_LALT, KMOD_LALT);
  pushKey(SDLK_RETURN, KMOD_LALT);
  nextFrame();
  port60 = bytes;
  EXPECT_EQ(port60, 1) << "Alt's make only";
  EXPECT_EQ(pc::keyDown(0x38), 1);
  EXPECT_EQ(pc::keyDown(0x1C), 0);
  releaseKey(SDLK_LALT);
  pushKey(SDLK_RETURN, KMOD_NONE, 1);  // Enter still held: its repeat stays the window's
  releaseKey(SDLK_RETURN);
  char dir[] = "/tmp/vgademo-shot-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir), 0);
  pushKey(SDLK_PRINTSCREEN);
  releaseKey(SDLK_PRINTSCREEN);
  pushKey(SDLK_F12, KMOD_LSHIFT);  // the GIF key: not made yet, but reserved
  releaseKey(SDLK_F12);
  pc::video()[5] = 9;
  nextFrame();
  EXPECT_EQ(chdir(cwd), 0);
  std::free(cwd);
  EXPECT_EQ(bytes, 2) << "Alt's break only";
  EXPECT_EQ(pc::keysWaiting(), 0);
  std::string shot = std::string(dir) + "/" + host::programName() + "-0.png";
  std::FILE* f = std::fopen(shot.c_str(), "rb");
  EXPECT_NE(f, nullptr) << shot;
  if (f) std::fclose(f);
  std::remove(shot.c_str());
  rmdir(dir);
  pc::setvect(9, nullptr);
}

// When the window loses the focus, every key held goes up, and so do the
// mouse's buttons; the later release of a key the PC no longer holds
// sends nothing.
TEST_F(SdlSinkOffscreen, LosingTheFocusReleasesEveryHeldKey) {
  pushKey(SDLK_LEFT);
  pushKey(SDLK_a);
  nextFrame();
  ASSERT_EQ(pc::keyDown(0xE04B), 1);
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  releaseKey(SDLK_LEFT);
  nextFrame();
  EXPECT_EQ(pc::keyDown(0xE04B), 0);
  EXPECT_EQ(pc::keyDown(0x1E), 0);
}

// The pointer over the picture is the mouse in picture pixels, through the
// window's 4:3 area; its buttons are the driver's bits.
TEST_F(SdlSinkOffscreen, ThePointerOverThePictureIsTheMouseInPicturePixels) {
  int w = 0, h = 0;
  SDL_GetWindowSize(sink_->window().handle(), &w, &h);
  if (w <= 0) GTEST_SKIP() << "no window size";
  host::Area a = host::layoutFor(w, h).area;
  pc::MouseRegs r{0x00, 0, 0, 0};
  pc::int33(r);
  SDL_Event e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = a.x + a.w * 100 / 320 + 1;  // inside pixel 100, 50
  e.motion.y = a.y + a.h * 50 / 200 + 1;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  SDL_Event b = {};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_RIGHT;
  b.button.x = e.motion.x;
  b.button.y = e.motion.y;
  ASSERT_EQ(SDL_PushEvent(&b), 1);
  nextFrame();
  r = {0x03, 0, 0, 0};
  pc::int33(r);
  EXPECT_EQ(r.bx, 2);
  EXPECT_EQ(r.cx, 200);  // mode 13h's x runs 0..638 in steps of 2
  EXPECT_EQ(r.dx, 50);
  // Over the picture, the host's pointer hides while the driver draws its
  // cursor, and comes back when the program hides it.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  r = {0x01, 0, 0, 0};
  pc::int33(r);
  nextFrame();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  r = {0x02, 0, 0, 0};
  pc::int33(r);
  nextFrame();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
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
