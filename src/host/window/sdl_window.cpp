#include "host/window/sdl_window.h"

#include <algorithm>
#include <cstring>

#include "host/present.h"

namespace host {
namespace {

constexpr int kDefaultWidth = 960;  // 3x the 4:3 picture of 320x240
constexpr int kDefaultHeight = 720;

}  // namespace

SdlError::SdlError(const std::string& what) : std::runtime_error(what + ": " + SDL_GetError()) {}

Layout layoutFor(int w, int h, int maxPrescale) {
  Layout l{{0, 0, 0, 0}, 1};
  if (w <= 0 || h <= 0) return l;
  long aw = w, ah = h;
  if (3L * w >= 4L * h) aw = (4L * h + 1) / 3;  // wider than 4:3: bars left and right
  else ah = (3L * w + 2) / 4;                   // taller: bars above and below
  aw = std::min<long>(aw, w);
  ah = std::min<long>(ah, h);
  l.area = {int((w - aw) / 2), int((h - ah) / 2), int(aw), int(ah)};
  l.prescale = std::clamp(int((ah + 199) / 200), 1, std::max(1, maxPrescale));
  return l;
}

void Window::open(Drawing how) {
  if (window_) return;
  window_ = SDL_CreateWindow("vgademo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kDefaultWidth, kDefaultHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw SdlError("cannot open a window");
  // The window's own pixels, never a GL texture standing in for them: with
  // a GPU that would only move our copy elsewhere, and without one a
  // software GL (the usual case on a virtual X server) costs far more CPU
  // than the scaling itself.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (how == Drawing::Surface && SDL_GetWindowSurface(window_)) {
    useSurface_ = true;
    rendererName_ = "surface";
    dirty_ = true;
    return;
  }
  openRenderer();
}

void Window::openRenderer() {
  // No SDL_RENDERER_PRESENTVSYNC: the PC keeps its own 70 Hz and must never
  // wait for the host's display.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_)
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) {
    SdlError e("cannot draw in the window");
    close();
    throw e;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) rendererName_ = info.name;
  resetTextures();
}

void Window::close() {
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  scaler_.configure(0, 0, 1);
  useSurface_ = false;
  if (target_) SDL_DestroyTexture(target_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  target_ = frame_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  prescale_ = 0;
  shown_ = false;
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
  // Under a still palette only the rows that differ need drawing again;
  // none differing is the frame on screen.
  std::bitset<200> differ;
  if (shown_ && std::memcmp(dac, lastDac_.data(), kPaletteBytes) == 0) {
    for (int y = 0; y < 200; ++y)
      if (std::memcmp(video + 320 * y, lastVideo_.data() + 320 * y, 320) != 0) {
        differ.set(std::size_t(y));
        std::memcpy(lastVideo_.data() + 320 * y, video + 320 * y, 320);
      }
  } else {
    differ.set();
    std::memcpy(lastVideo_.data(), video, kScreenBytes);
    std::memcpy(lastDac_.data(), dac, kPaletteBytes);
    shown_ = true;
  }
  if (differ.none() && !dirty_) return;
  if (differ.any()) textureStale_ = true;
  changedRows_ |= differ;
  present();
}

void Window::redrawIfNeeded() {
  if (window_ && dirty_ && shown_) present();
}

void Window::present() {
  if (useSurface_) presentSurface();
  else presentRenderer();
  dirty_ = false;
  changedRows_.reset();
}

void Window::presentSurface() {
  // SDL makes the surface anew when the window's size has changed.
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) throw SdlError("cannot draw in the window");
  Layout l = layoutFor(s->w, s->h);
  if (scaler_.width() != l.area.w || scaler_.height() != l.area.h) {
    scaler_.configure(l.area.w, l.area.h, l.prescale);
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    dirty_ = true;
  }
  bool direct = s->format->BytesPerPixel == 4 && s->format->Rmask == 0xFF0000u &&
                s->format->Gmask == 0xFF00u && s->format->Bmask == 0xFFu;
  if (!direct && !staging_) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, l.area.w, l.area.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!staging_) throw SdlError("cannot make the scaling surface");
  }
  // The bars only need drawing when the surface is new or was exposed; then
  // the whole picture is drawn and sent again too.
  bool full = dirty_;
  if (full) changedRows_.set();
  if (full && SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0)) != 0)
    throw SdlError("cannot draw in the window");
  if (direct) {
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) throw SdlError("cannot draw in the window");
    auto* at = static_cast<UC*>(s->pixels) + std::ptrdiff_t(l.area.y) * s->pitch + 4 * l.area.x;
    scaler_.scale(lastVideo_.data(), lastDac_.data(), reinterpret_cast<std::uint32_t*>(at), s->pitch,
                  &changedRows_);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  } else {
    scaler_.scale(lastVideo_.data(), lastDac_.data(), static_cast<std::uint32_t*>(staging_->pixels),
                  staging_->pitch, &changedRows_);
    SDL_Rect to = l.area;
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

void Window::presentRenderer() {
  if (textureStale_ && shown_) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) != 0) throw SdlError("cannot fill the frame texture");
    if (pitch == 320 * 4) {
      frameToArgb(lastVideo_.data(), lastDac_.data(), static_cast<std::uint32_t*>(pixels));
    } else {
      std::vector<std::uint32_t> argb(kScreenBytes);
      frameToArgb(lastVideo_.data(), lastDac_.data(), argb.data());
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
  // Every step draws the whole target, so a target the renderer lost needs
  // no special care: the next present fills it again.
  if (SDL_SetRenderTarget(renderer_, target_) != 0 || SDL_RenderCopy(renderer_, frame_, nullptr, nullptr) != 0 ||
      SDL_SetRenderTarget(renderer_, nullptr) != 0 || SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) != 0 ||
      SDL_RenderClear(renderer_) != 0 || SDL_RenderCopy(renderer_, target_, nullptr, &l.area) != 0)
    throw SdlError("cannot draw the frame");
  SDL_RenderPresent(renderer_);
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

}  // namespace host
