#include "host/window/sdl_sink.h"

#include <chrono>
#include <cstring>

#include "host/window/quiet_stderr.h"
#include "host/window/stop_signals.h"

namespace host {
namespace {

// Keys wait here only from one frame to the next; a person cannot type more.
constexpr std::size_t kMaxQueuedKeys = 64;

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
  // SIGINT and SIGTERM are ours (see sdl_signals.h), not SDL's.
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

// --- The PC's thread ------------------------------------------------------------

void SdlSink::throwIfStopped() {
  if (stop_ || stopSignalled()) throw Stop{};
}

void SdlSink::takeKeys() {
  for (; !keys_.empty(); keys_.pop_front()) pc::pushKey(keys_.front());  // a full buffer loses it
}

void SdlSink::modeSet(int mode) {
  {
    std::lock_guard lock(mutex_);
    throwIfStopped();
    mode_ = mode;
    takeKeys();
  }
  changed_.notify_one();
}

void SdlSink::frame(const pc::Frame& f) {
  bool changed;
  {
    std::lock_guard lock(mutex_);
    throwIfStopped();
    takeKeys();
    // Most frames of a still picture are the previous one again: then the
    // main thread has nothing to do and is left asleep.
    changed = std::memcmp(video_.data(), f.video, kScreenBytes) != 0 || std::memcmp(dac_.data(), f.dac, kPaletteBytes) != 0;
    if (changed) {
      std::memcpy(video_.data(), f.video, kScreenBytes);
      std::memcpy(dac_.data(), f.dac, kPaletteBytes);
      freshFrame_ = true;
    }
  }
  if (changed) changed_.notify_one();
}

void SdlSink::finished() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_one();
}

// --- The main thread ------------------------------------------------------------

std::string SdlSink::serve() {
  // Events are looked at every 20 ms at least, and at every new frame.
  while (serveOnce(20)) {
  }
  std::lock_guard lock(mutex_);
  return error_;
}

bool SdlSink::serveOnce(int timeoutMs) {
  try {
    pumpEvents();
    int mode;
    bool fresh, finished;
    {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return freshFrame_ || finished_ || stop_ || (mode_ == 0x13) != window_.isOpen();
      });
      if (stopSignalled()) stop_ = true;
      if (stop_) return false;
      fresh = freshFrame_;
      if (fresh) {
        shownVideo_ = video_;
        shownDac_ = dac_;
        freshFrame_ = false;
      }
      mode = mode_;
      finished = finished_;
    }
    bool opened = mode == 0x13 && !window_.isOpen();
    if (opened) window_.open();
    if (mode != 0x13 && window_.isOpen()) window_.close();
    if (fresh || opened) window_.show(shownVideo_.data(), shownDac_.data());
    else window_.redrawIfNeeded();  // exposed or resized
    return !finished;
  } catch (const SdlError& e) {
    std::lock_guard lock(mutex_);
    error_ = e.what();
    stop_ = true;
    return false;
  }
}

void SdlSink::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: {
        std::lock_guard lock(mutex_);
        stop_ = true;
        break;
      }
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
        } else if (int code = keyCode(e.key.keysym); code >= 0) {
          std::lock_guard lock(mutex_);
          if (keys_.size() < kMaxQueuedKeys) keys_.push_back(code);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace host
