// The window that shows mode 13h: each frame through the DAC, blown up by a
// whole number with nearest filtering, then smoothly scaled into the largest
// 4:3 area of the window (the CRT showed 320x200 on a 4:3 tube), with black
// bars beside or above it.
//
// Ways to draw it, chosen when the window opens (Drawing::Automatic):
// - a display that renders on a GPU: an SDL renderer with vsync, a 320x200
//   streaming texture, a render target of the blown-up size (nearest), then
//   one linear copy into the area;
// - elsewhere the CPU scales each frame (host::Scaler), only the rows that
//   changed, into an X11 shared-memory image sent without waiting for the
//   server (X11Shm), or where that cannot be had into SDL's window surface;
// - the same renderer without a GPU where SDL gives no window pixels.
// A user chooses through SDL's own hints: SDL_FRAMEBUFFER_ACCELERATION=0
// (or SDL_RENDER_DRIVER=software) keeps the CPU, SDL_FRAMEBUFFER_ACCELERATION=1
// takes the renderer even on a software rasteriser.
#pragma once
#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <vgademo/types.h>
#include "host/present/layout.h"
#include "host/present/present.h"
#include "host/present/scale.h"
#include "host/window/x11_shm.h"

namespace host {

// An SDL call that failed; what() is "<what was attempted>: <SDL_GetError()>".
struct SdlError : std::runtime_error {
  explicit SdlError(const std::string& what);
};

class Window {
 public:
  Window() = default;
  ~Window() { close(); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  enum class Drawing { Automatic, Surface, Renderer };
  // Automatic: the GPU where there is one (or the hints ask for it), else
  // the CPU into X11 shared memory or SDL's window surface. Surface: SDL's
  // window surface; Renderer: an SDL renderer. Throws SdlError.
  void open(Drawing how = Drawing::Automatic);
  void close();
  bool isOpen() const { return window_ != nullptr; }

  // Shows the frame unless it equals the one on screen and nothing asked
  // for a redraw.
  void show(const UC* video, const UC* dac);
  // The window was exposed or resized, or the renderer lost its targets.
  void invalidate() { dirty_ = true; }
  // Shows the frame on screen again if something asked for a redraw.
  void redrawIfNeeded();
  void resetTextures();  // the renderer lost its textures as well
  void toggleFullscreen();
  // The title is the program's name; it says whether the program is
  // paused, and shows the program's hint (what moves it on) until the
  // first key: "hello - Any key: on to the next picture".
  void setPaused(bool paused);
  void setHint(std::string hint);
  std::string title() const;
  // False when the window's events are known to be none (X11); true when
  // they may be some or cannot be known.
  bool eventsMayWait() const { return !shm_.isOpen() || shm_.sdlInputWaiting(); }
  // "x11-shm" or "surface" when the CPU draws into the window's pixels,
  // else the SDL renderer's name.
  const char* rendererName() const { return rendererName_; }
  // What the window shows, as 0xRRGGBB pixels row after row, with its size;
  // false if it cannot be read back.
  bool readPixels(std::vector<std::uint32_t>& rgb, int& w, int& h);
  // The picture's pixel under the window's point (x, y), in SDL's mouse
  // coordinates: 0..319 and 0..199 inside the 4:3 area, beyond it outside
  // (the mouse driver clamps); `inside` says which. False while no window
  // is open.
  bool picturePoint(int x, int y, int& px, int& py, bool& inside) const;
  const ShownFrame& onScreen() const { return onScreen_; }
  SDL_Window* handle() const { return window_; }

 private:
  bool openRenderer(bool onlyGpu);
  void closeRenderer();
  void present();
  void presentSurface();
  bool presentRenderer();
  void makeTarget(int prescale);

  SDL_Window* window_ = nullptr;
  bool useSurface_ = false;
  X11Shm shm_;                     // the CPU's drawing on X11
  Scaler scaler_;                  // the surface's scaling, for its current size
  SDL_Surface* staging_ = nullptr; // the area, when the surface's format is not 0xXXRRGGBB
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;   // 320x200, the DAC's colours
  SDL_Texture* target_ = nullptr;  // 320k x 200k
  int prescale_ = 0;
  double refreshSeconds_ = 0;       // the display's frame, for presents with vsync
  std::int64_t lastPresentNs_ = 0;
  double presentCredit_ = 1;
  std::string hint_;
  bool paused_ = false;
  const char* rendererName_ = "";
  bool dirty_ = true;
  bool textureStale_ = true;       // frame_ does not hold onScreen_ yet
  ShownFrame onScreen_;            // the frame the window shows
  std::bitset<200> changedRows_;   // VGA rows that differ from what the window shows
};

}  // namespace host
