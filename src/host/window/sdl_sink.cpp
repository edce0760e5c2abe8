#include "host/window/sdl_sink.h"

#include <cstdio>
#include <string_view>

#include "host/common/key_action.h"
#include "host/common/keys.h"
#include "host/window/quiet_stderr.h"
#include "host/common/program_name.h"
#include "host/capture/screenshot.h"
#include "host/window/sdl_keys.h"
#include "host/posix/stop_signals.h"

namespace host {
namespace {

constexpr int kPumpEveryFrames = 70;
// Far more than a person types in a frame, few enough to take no time.
constexpr int kEventsPerPump = 256;

}  // namespace

Modifiers modifiers(Uint16 mod) {
  return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

KeyPress press(const SDL_KeyboardEvent& e) {
  const Key* k = keyForScancode(e.keysym.scancode);
  bool pauseKey = e.keysym.scancode == SDL_SCANCODE_PAUSE;
  Reserved r = reservedKey(pauseKey ? "Pause" : k ? k->name : "", modifiers(e.keysym.mod), FrontEndKind::Window);
  KeyPress p{k && !isShiftKey(*k) ? 0 : -1, r == Reserved::Pause, r == Reserved::FullScreen, e.repeat != 0};
  p.screenshot = r == Reserved::Screenshot;
  p.gif = r == Reserved::Gif;
  p.makeBreak = k != nullptr;  // a key the PC has none of goes nowhere
  return p;
}

SdlSink::SdlSink() {
  // SIGINT and SIGTERM are ours (see stop_signals.h), not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only drivers that show something on a screen. Without this SDL falls
  // back to its offscreen driver and "opens" a window nobody can see. A
  // driver named in SDL_VIDEODRIVER still takes precedence.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,kmsdrm");
  {
    QuietStderr quiet;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw SdlError("cannot open a window");
  }
  speaker_.open();
}

SdlSink::~SdlSink() {
  window_.close();
  speaker_.close();
  SDL_Quit();
}

void SdlSink::modeSet(int mode) {
  if (mode == 0x13) window_.open();
  else window_.close();
  pumpEvents();
  // The screen the mode switch left (black), until frame 0 is handed over.
  if (window_.isOpen()) window_.show(pc::video(), pc::dac());
}

void SdlSink::frame(const pc::Frame& f) {
  pumpEvents();
  showHostPointer();
  window_.show(f.video, f.dac);  // nothing to do when it is the frame on screen
  shownFrame_ = f.number;
}

void SdlSink::pumpEvents() {
  // SDL's pump also does some work of its own now and then (keeping the
  // screen saver off): about once a second it runs whatever the window says.
  if (window_.eventsMayWait() || ++framesUnpumped_ >= kPumpEveryFrames) {
    SDL_PumpEvents();
    framesUnpumped_ = 0;
  }
  SDL_Event e;
  int toggles = 0;  // Alt+Enter presses: a switch of full screen waits for the window manager
  for (int n = 0; n < kEventsPerPump && !stop_ && !stopSignalled() &&
                  SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
       ++n) {
    if (windowEvent(e) || pointerEvent(e)) continue;
    if (e.type == SDL_KEYUP) {
      keyUp(e.key);
      continue;
    }
    if (e.type != SDL_KEYDOWN) continue;
    KeyAction act = keyAction(press(e.key), false);
    if (act == KeyAction::ToProgram || act == KeyAction::Pause) window_.setHint({});  // the person knows
    switch (act) {
      case KeyAction::FullScreen: ++toggles; break;
      case KeyAction::Pause:
        if (!window_.isOpen()) break;
        if (toggles % 2) window_.toggleFullscreen();
        toggles = 0;
        pauseUntilNextKey();
        break;
      case KeyAction::ToProgram: keyDown(e.key); break;
      case KeyAction::Screenshot: screenshot(); break;
      case KeyAction::Gif: lastGif(); break;
      default: break;
    }
  }
  if (toggles % 2 && !stop_ && !stopSignalled()) window_.toggleFullscreen();
  if (stop_ || stopSignalled()) {
    stop_ = true;
    throw Stop{};
  }
}

bool SdlSink::closeAsked() {
  SDL_PumpEvents();
  SDL_Event e;
  if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) stop_ = true;
  return stop_;
}

bool SdlSink::windowEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      stop_ = true;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        window_.invalidate();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
      return true;
    case SDL_RENDER_TARGETS_RESET:
      window_.invalidate();
      return true;
    case SDL_RENDER_DEVICE_RESET:
      window_.resetTextures();
      return true;
    default:
      return false;
  }
}

// The BIOS held the machine inside its keyboard interrupt from the Pause
// key to the next key pressed, which it swallowed: neither ever reached the
// keyboard buffer. A shift key alone does not end the hold (it only sets
// the BIOS's shift state), so Alt+Enter still switches full screen.
void SdlSink::pauseUntilNextKey() {
  if (clock_) clock_->pause();
  speaker_.setFrequency(0);
  window_.setPaused(true);
  bool resume = false;
  // Each wait ends within a tenth of a second, so that a stop signal ends
  // the pause at once too.
  while (!resume && !stop_ && !stopSignalled()) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100) == 0 || windowEvent(e)) {
      // nothing, or the window's own
    } else if (e.type == SDL_KEYUP) {
      keyUp(e.key);  // a key held since before the pause goes up
    } else if (e.type == SDL_KEYDOWN) {
      switch (keyAction(press(e.key), true)) {
        case KeyAction::FullScreen: window_.toggleFullscreen(); break;
        case KeyAction::Screenshot: screenshot(); break;
        case KeyAction::Gif: lastGif(); break;
        case KeyAction::Resume: resume = true; break;
        default: break;
      }
    }
    window_.redrawIfNeeded();
  }
  window_.setPaused(false);
  speaker_.setFrequency(tone_);
  if (clock_) clock_->resume();
}

// A key goes down: its make code, and each of SDL's repeats another, the
// keyboard's typematic repeat. A repeat of a key whose press the PC never
// got (a reserved key's, Alt+Enter's Enter) stays the front end's.
void SdlSink::keyDown(const SDL_KeyboardEvent& e) {
  const Key* k = keyForScancode(e.keysym.scancode);
  if (!k) return;
  bool& held = held_[k->extended][k->scan];
  if (e.repeat && !held) return;
  held = true;
  liveInput().keyMake(k->scan, k->extended);  // a full buffer loses the word, as the BIOS does
}

// A key goes up: its break code, only if the PC has its make. A reserved
// key's release reaches the PC no more than its press did.
void SdlSink::keyUp(const SDL_KeyboardEvent& e) {
  const Key* k = keyForScancode(e.keysym.scancode);
  if (!k || !std::exchange(held_[k->extended][k->scan], false)) return;
  liveInput().keyBreak(k->scan, k->extended);
}

// The window lost the focus: the releases of the keys held now go to
// another window, so every one goes up now, and the buttons too.
void SdlSink::releaseAll() {
  for (auto& side : held_) side.fill(false);
  liveInput().releaseKeys();
  if (buttons_) liveInput().mouseButtons(buttons_ = 0);
}

// The pointer over the picture, in its pixels, and its buttons (SDL's
// left, right and middle: the driver's bits 0, 1 and 2). The position
// goes first, so that a press counts where the pointer is.
bool SdlSink::pointerEvent(const SDL_Event& e) {
  int x, y;
  switch (e.type) {
    case SDL_MOUSEMOTION: x = e.motion.x, y = e.motion.y; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: x = e.button.x, y = e.button.y; break;
    default: return false;
  }
  int px, py;
  if (window_.picturePoint(x, y, px, py, overPicture_) && (px != pointerX_ || py != pointerY_)) {
    pointerX_ = px, pointerY_ = py;
    liveInput().mouseMoveTo(px, py);
  }
  if (e.type != SDL_MOUSEMOTION) {
    unsigned bit = e.button.button == SDL_BUTTON_LEFT ? 1u : e.button.button == SDL_BUTTON_RIGHT ? 2u
                 : e.button.button == SDL_BUTTON_MIDDLE ? 4u : 0u;
    unsigned now = e.type == SDL_MOUSEBUTTONDOWN ? buttons_ | bit : buttons_ & ~bit;
    if (now != buttons_) liveInput().mouseButtons(buttons_ = now);
  }
  return true;
}

// The frame on screen into a picture file; the PC sees nothing of it, and
// its time runs on as it would have.
void SdlSink::screenshot() {
  const ShownFrame& s = window_.onScreen();
  if (!s.shown()) return;
  std::string why;
  std::string file = saveScreenshot("", programName(), shownFrame_, s.video(), s.dac(), why);
  if (!file.empty()) std::fprintf(stderr, "%s: screenshot %s\n", programName().c_str(), file.c_str());
  else std::fprintf(stderr, "%s: no screenshot: %s\n", programName().c_str(), why.c_str());
}

// The last seconds up to the frame on screen, as a GIF, replayed from the
// session's record in a process of its own; the line comes when it is done.
void SdlSink::lastGif() {
  if (gif_ && window_.onScreen().shown()) gif_->save(shownFrame_, liveRecord());
}

// The host's pointer is hidden over the picture while the program's own
// cursor is drawn there.
void SdlSink::showHostPointer() {
  bool show = !(overPicture_ && pc::mouseCursorShown());
  if (show == hostPointerShown_) return;
  hostPointerShown_ = show;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace host
