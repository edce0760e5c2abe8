#include "host/window/sdl_window.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/present/present.h"
#include "host/common/program_name.h"

namespace host {
namespace {

constexpr int kDefaultWidth = 960;  // 3x the 4:3 picture of 320x240
constexpr int kDefaultHeight = 720;

SDL_Rect sdlRect(const Area& a) { return {a.x, a.y, a.w, a.h}; }

}  // namespace

SdlError::SdlError(const std::string& what) : std::runtime_error(what + ": " + SDL_GetError()) {}

namespace {

// What the user asked for through SDL's hint, if anything: the renderer
// (1, true, or a render driver's name), the CPU (0, false), or neither.
enum class Asked { Nothing, Gpu, Cpu };
Asked askedFor() {
  const char* h = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  if (!h || !*h) return Asked::Nothing;
  if (SDL_strcasecmp(h, "0") == 0 || SDL_strcasecmp(h, "false") == 0) return Asked::Cpu;
  return Asked::Gpu;
}

// A GL that is a software rasteriser (Mesa's llvmpipe, softpipe, swrast)
// draws on the CPU too, at a far higher cost than the scaler.
bool isSoftwareGl() {
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  if (!name) return true;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (SDL_strcasestr(reinterpret_cast<const char*>(name), soft)) return true;
  return false;
}

SDL_Window* createWindow(const std::string& title) {
  // The title is the program's name (hello's window says "hello").
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kDefaultWidth, kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) throw SdlError("cannot open a window");
  return w;
}

std::int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void Window::open(Drawing how) {
  if (window_) return;
  window_ = createWindow(title());
  dirty_ = true;
  if (how == Drawing::Automatic) {
    static const Asked asked = askedFor();  // before this file sets the hint itself
    bool cpuPixels = shm_.open(window_);
    // Without direct rendering an X server has no GPU to offer: no GL
    // context is made just to find that out.
    bool mayHaveGpu = asked == Asked::Gpu || (asked == Asked::Nothing && (!cpuPixels || shm_.serverHasDri()));
    if (mayHaveGpu) {
      shm_.close();
      if (openRenderer(asked != Asked::Gpu)) return;
      // SDL may have made the window anew for GL; start again without it.
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      window_ = createWindow(title());
      cpuPixels = shm_.open(window_);
    }
    if (cpuPixels) {
      rendererName_ = "x11-shm";
      return;
    }
    how = Drawing::Surface;
  }
  // The window's own pixels, never a GL texture standing in for them:
  // without a GPU a software GL costs far more CPU than the scaling itself.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (how == Drawing::Surface && SDL_GetWindowSurface(window_)) {
    useSurface_ = true;
    rendererName_ = "surface";
    return;
  }
  if (!openRenderer(false)) {
    SdlError e("cannot draw in the window");
    close();
    throw e;
  }
}

bool Window::openRenderer(bool onlyGpu) {
  // With vsync, so that no frame tears; presents are held to the display's
  // rate (presentRenderer), so that vsync never holds up the PC.
  renderer_ = SDL_CreateRenderer(window_, -1,
                                 SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) != 0) info.flags = 0;
  if (renderer_ && onlyGpu &&
      (!(info.flags & SDL_RENDERER_ACCELERATED) || (SDL_strncmp(info.name, "opengl", 6) == 0 && isSoftwareGl()))) {
    closeRenderer();
    return false;
  }
  if (!renderer_ && onlyGpu) return false;
  if (!renderer_)
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) {
    closeRenderer();
    return false;
  }
  rendererName_ = info.name;
  SDL_DisplayMode mode;
  int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
  refreshSeconds_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) ? 1.0 / (hz > 0 ? hz : 60) : 0;
  resetTextures();
  return true;
}

void Window::closeRenderer() {
  if (target_) SDL_DestroyTexture(target_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  target_ = frame_ = nullptr;
  renderer_ = nullptr;
}

void Window::close() {
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  scaler_.configure(0, 0, 1);
  useSurface_ = false;
  shm_.close();  // before the window it draws in goes
  closeRenderer();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  prescale_ = 0;
  onScreen_.forget();
  dirty_ = true;
  textureStale_ = true;
}

void Window::resetTextures() {
  if (!renderer_) return;
  if (target_) SDL_DestroyTexture(target_);
  if (frame_) SDL_DestroyTexture(frame_);
  target_ = nullptr;
  prescale_ = 0;
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  if (!frame_) throw SdlError("cannot make the frame texture");
  if (SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest) != 0)
    throw SdlError("cannot set the frame texture's filter");
  textureStale_ = true;
  dirty_ = true;
}

void Window::makeTarget(int prescale) {
  if (target_) SDL_DestroyTexture(target_);
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              320 * prescale, 200 * prescale);
  if (!target_) throw SdlError("cannot make the scaling texture");
  if (SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear) != 0)
    throw SdlError("cannot set the scaling texture's filter");
  prescale_ = prescale;
}

void Window::show(const UC* video, const UC* dac) {
  if (!window_) return;
  std::bitset<200> differ = onScreen_.update(video, dac);
  if (differ.none() && !dirty_) return;
  if (differ.any()) textureStale_ = true;
  changedRows_ |= differ;
  present();
}

void Window::redrawIfNeeded() {
  if (window_ && dirty_ && onScreen_.shown()) present();
}

void Window::present() {
  if (renderer_) {
    if (!presentRenderer()) return;  // held back: the next show presents
  } else {
    presentSurface();
  }
  dirty_ = false;
  changedRows_.reset();
}

void Window::presentSurface() {
  SDL_Surface* s = nullptr;
  int w = 0, h = 0;
  if (shm_.isOpen()) {
    SDL_GetWindowSize(window_, &w, &h);
  } else {
    // SDL makes the surface anew when the window's size has changed.
    s = SDL_GetWindowSurface(window_);
    if (!s) throw SdlError("cannot draw in the window");
    w = s->w, h = s->h;
  }
  Layout l = layoutFor(w, h);
  if (scaler_.width() != l.area.w || scaler_.height() != l.area.h) {
    scaler_.configure(l.area.w, l.area.h, l.prescale);
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    dirty_ = true;
  }
  // The bars only need drawing when the window is new, resized or exposed;
  // then the whole picture is drawn and sent again too.
  bool full = dirty_;
  if (full) changedRows_.set();
  if (shm_.isOpen()) {
    std::uint32_t* pixels = shm_.pixels(l.area.w, l.area.h);  // once the server is done with them
    if (!pixels) throw SdlError("cannot draw in the window");
    scaler_.scale(onScreen_.video(), onScreen_.dac(), pixels, shm_.pitch(), &changedRows_);
    shm_.put(l.area.x, l.area.y, scaler_.bands(changedRows_), full, w, h);
    return;
  }
  if (full && SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0)) != 0)
    throw SdlError("cannot draw in the window");
  bool direct = s->format->BytesPerPixel == 4 && s->format->Rmask == 0xFF0000u &&
                s->format->Gmask == 0xFF00u && s->format->Bmask == 0xFFu;
  if (!direct && !staging_) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, l.area.w, l.area.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!staging_) throw SdlError("cannot make the scaling surface");
  }
  if (direct) {
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) throw SdlError("cannot draw in the window");
    auto* at = static_cast<UC*>(s->pixels) + std::ptrdiff_t(l.area.y) * s->pitch + 4 * l.area.x;
    scaler_.scale(onScreen_.video(), onScreen_.dac(), reinterpret_cast<std::uint32_t*>(at), s->pitch,
                  &changedRows_);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  } else {
    scaler_.scale(onScreen_.video(), onScreen_.dac(), static_cast<std::uint32_t*>(staging_->pixels),
                  staging_->pitch, &changedRows_);
    SDL_Rect to = sdlRect(l.area);
    if (SDL_BlitSurface(staging_, nullptr, s, &to) != 0) throw SdlError("cannot draw in the window");
  }
  int sent = 0;
  if (full) {
    sent = SDL_UpdateWindowSurface(window_);
  } else {
    std::vector<SDL_Rect> rects;
    for (auto [first, end] : scaler_.bands(changedRows_))
      rects.push_back({l.area.x, l.area.y + first, l.area.w, end - first});
    if (!rects.empty()) sent = SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
  }
  if (sent != 0) throw SdlError("cannot draw in the window");
}

bool Window::presentRenderer() {
  // With vsync a present may wait for the display. Held to the display's
  // rate (a credit of one present per display frame), none waits for more
  // than the rest of a display frame, which the PC's next sleep makes up.
  if (refreshSeconds_ > 0) {
    std::int64_t now = monotonicNs();
    if (lastPresentNs_ != 0)
      presentCredit_ = std::min(1.0, presentCredit_ + double(now - lastPresentNs_) * 1e-9 / refreshSeconds_);
    lastPresentNs_ = now;
    if (presentCredit_ <= 0) return false;
    presentCredit_ -= 1;
  }
  if (textureStale_ && onScreen_.shown()) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) != 0) throw SdlError("cannot fill the frame texture");
    if (pitch == 320 * 4) {
      frameToArgb(onScreen_.video(), onScreen_.dac(), static_cast<std::uint32_t*>(pixels));
    } else {
      std::vector<std::uint32_t> argb(kScreenBytes);
      frameToArgb(onScreen_.video(), onScreen_.dac(), argb.data());
      for (int y = 0; y < 200; ++y)
        std::memcpy(static_cast<UC*>(pixels) + y * pitch, argb.data() + 320 * y, 320 * 4);
    }
    SDL_UnlockTexture(frame_);
    textureStale_ = false;
  }
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) throw SdlError("cannot size the window");
  Layout l = layoutFor(w, h);
  if (l.prescale != prescale_) makeTarget(l.prescale);
  SDL_Rect area = sdlRect(l.area);
  // Every step draws the whole target, so a target the renderer lost needs
  // no special care: the next present fills it again.
  if (SDL_SetRenderTarget(renderer_, target_) != 0 || SDL_RenderCopy(renderer_, frame_, nullptr, nullptr) != 0 ||
      SDL_SetRenderTarget(renderer_, nullptr) != 0 || SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) != 0 ||
      SDL_RenderClear(renderer_) != 0 || SDL_RenderCopy(renderer_, target_, nullptr, &area) != 0)
    throw SdlError("cannot draw the frame");
  SDL_RenderPresent(renderer_);
  return true;
}

bool Window::readPixels(std::vector<std::uint32_t>& rgb, int& w, int& h) {
  if (!window_) return false;
  SDL_Surface* from = useSurface_ ? SDL_GetWindowSurface(window_) : nullptr;
  if (!from && (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0)) return false;
  if (from) w = from->w, h = from->h;
  rgb.assign(std::size_t(w) * std::size_t(h), 0);
  if (from)
    return SDL_ConvertPixels(w, h, from->format->format, from->pixels, from->pitch, SDL_PIXELFORMAT_RGB888,
                             rgb.data(), w * 4) == 0;
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, rgb.data(), w * 4) == 0;
}

void Window::toggleFullscreen() {
  if (!window_) return;
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  // A window manager may refuse; the window then stays as it is.
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  dirty_ = true;
}

std::string Window::title() const {
  std::string t = programName();
  if (paused_) t += " (paused)";
  if (!hint_.empty()) t += " - " + hint_;
  return t;
}

void Window::setPaused(bool paused) {
  paused_ = paused;
  if (window_) SDL_SetWindowTitle(window_, title().c_str());
}

void Window::setHint(std::string hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  if (window_) SDL_SetWindowTitle(window_, title().c_str());
}

bool Window::picturePoint(int x, int y, int& px, int& py, bool& inside) const {
  if (!window_) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  Area a = layoutFor(w, h).area;
  if (a.w <= 0 || a.h <= 0) return false;
  // Floor division: a point left of the area is left of pixel 0.
  auto floorDiv = [](long long n, long long d) { return int(n >= 0 ? n / d : -((-n + d - 1) / d)); };
  px = floorDiv((long long)(x - a.x) * 320, a.w);
  py = floorDiv((long long)(y - a.y) * 200, a.h);
  inside = px >= 0 && px < 320 && py >= 0 && py < 200;
  return true;
}

}  // namespace host
