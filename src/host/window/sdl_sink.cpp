#include "host/window/sdl_sink.h"

#include "host/window/quiet_stderr.h"
#include "host/window/stop_signals.h"

namespace host {
namespace {

constexpr int kPumpEveryFrames = 70;

}  // namespace

int keyCode(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE:
    case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return -1;
    case SDLK_RETURN: case SDLK_KP_ENTER: return '\r';
    case SDLK_ESCAPE: return 27;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return '\t';
    default: break;
  }
  if (key.sym < ' ' || key.sym > '~') return 0;
  // SDL names a key by its unshifted character; Shift and Caps Lock make
  // the letters capitals as the BIOS does. Other shifted symbols depend on
  // the keyboard layout, and the demo reads no key's value.
  bool upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
  if (upper && key.sym >= 'a' && key.sym <= 'z') return key.sym - 'a' + 'A';
  return key.sym;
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
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (e.type) {
      case SDL_QUIT:
        stop_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          window_.invalidate();
        break;
      case SDL_RENDER_TARGETS_RESET:
        window_.invalidate();
        break;
      case SDL_RENDER_DEVICE_RESET:
        window_.resetTextures();
        break;
      case SDL_KEYDOWN:
        if (isFullscreenToggle(e.key.keysym)) {
          if (!e.key.repeat) window_.toggleFullscreen();
        } else if (isPauseKey(e.key.keysym)) {
          if (!e.key.repeat && window_.isOpen()) pauseUntilResumed();
        } else if (int code = keyCode(e.key.keysym); code >= 0) {
          pc::pushKey(code);  // a full buffer loses it, as the BIOS does
        }
        break;
      default:
        break;
    }
  }
  if (stop_ || stopSignalled()) {
    stop_ = true;
    throw Stop{};
  }
}

void SdlSink::pauseUntilResumed() {
  if (clock_) clock_->pause();
  speaker_.setFrequency(0);
  window_.setPaused(true);
  bool resume = false;
  // Each wait ends within a tenth of a second, so that a stop signal ends
  // the pause at once too.
  while (!resume && !stop_ && !stopSignalled()) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100) == 0) continue;
    switch (e.type) {
      case SDL_QUIT:
        stop_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          window_.invalidate();
        break;
      case SDL_RENDER_TARGETS_RESET:
        window_.invalidate();
        break;
      case SDL_RENDER_DEVICE_RESET:
        window_.resetTextures();
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (isPauseKey(e.key.keysym)) resume = true;
        else if (isFullscreenToggle(e.key.keysym)) window_.toggleFullscreen();
        break;
      default:
        break;
    }
    window_.redrawIfNeeded();
  }
  window_.setPaused(false);
  speaker_.setFrequency(tone_);
  if (clock_) clock_->resume();
}

}  // namespace host
