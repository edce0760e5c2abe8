#include "host/window/sdl_sink.h"

#include <string_view>

#include "host/common/key_action.h"
#include "host/common/keys.h"
#include "host/window/quiet_stderr.h"
#include "host/posix/stop_signals.h"

namespace host {
namespace {

constexpr int kPumpEveryFrames = 70;
// Far more than a person types in a frame, few enough to take no time.
constexpr int kEventsPerPump = 256;

}  // namespace

int keyCode(const SDL_Keysym& key) {
  std::string_view name;  // the key's name in host::kPcKeys; none: code 0
  char printable;
  switch (key.sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: name = "Shift"; break;
    case SDLK_LCTRL: case SDLK_RCTRL: name = "Control"; break;
    case SDLK_LALT: case SDLK_RALT: name = "Alt"; break;
    case SDLK_LGUI: case SDLK_RGUI: name = "Meta"; break;
    case SDLK_MODE: name = "AltGraph"; break;
    case SDLK_CAPSLOCK: name = "CapsLock"; break;
    case SDLK_NUMLOCKCLEAR: name = "NumLock"; break;
    case SDLK_SCROLLLOCK: name = "ScrollLock"; break;
    case SDLK_RETURN: case SDLK_KP_ENTER: name = "Enter"; break;
    case SDLK_ESCAPE: name = "Escape"; break;
    case SDLK_BACKSPACE: name = "Backspace"; break;
    case SDLK_TAB: name = "Tab"; break;
    default:
      if (key.sym >= ' ' && key.sym <= '~') {
        // SDL names a key by its unshifted character; Shift and Caps Lock
        // make the letters capitals as the BIOS does. Other shifted symbols
        // depend on the keyboard layout, and the demo reads no key's value.
        bool upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
        printable = char(upper && key.sym >= 'a' && key.sym <= 'z' ? key.sym - 'a' + 'A' : key.sym);
        name = std::string_view(&printable, 1);
      }
      break;
  }
  return pcKeyCode(name);
}

KeyPress press(const SDL_KeyboardEvent& e, int code) {
  return {code, isPauseKey(e.keysym), isFullscreenToggle(e.keysym), e.repeat != 0};
}

bool isFullscreenToggle(const SDL_Keysym& key) {
  return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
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
  window_.show(f.video, f.dac);  // nothing to do when it is the frame on screen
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
    if (windowEvent(e) || e.type != SDL_KEYDOWN) continue;
    int code = keyCode(e.key.keysym);
    KeyAction act = keyAction(press(e.key, code), false);
    if (act == KeyAction::ToProgram || act == KeyAction::Pause) window_.setHint({});  // the person knows
    switch (act) {
      case KeyAction::FullScreen: ++toggles; break;
      case KeyAction::Pause:
        if (!window_.isOpen()) break;
        if (toggles % 2) window_.toggleFullscreen();
        toggles = 0;
        pauseUntilNextKey();
        break;
      case KeyAction::ToProgram:
        host::enterKey(code);  // a full buffer loses it, as the BIOS does
        break;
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
    if (SDL_WaitEventTimeout(&e, 100) != 0 && !windowEvent(e) && e.type == SDL_KEYDOWN) {
      switch (keyAction(press(e.key, keyCode(e.key.keysym)), true)) {
        case KeyAction::FullScreen: window_.toggleFullscreen(); break;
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

}  // namespace host
