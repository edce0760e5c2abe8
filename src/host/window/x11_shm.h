// The picture put into an X11 window through shared memory, without waiting
// for the X server.
//
// SDL's own window surface on X11 is a shared-memory image too, but SDL
// waits for the server's answer after every put (XSync): a round trip and a
// wake-up per frame. Here the puts go out on a connection of our own and ask
// for the server's completion event instead, which is looked at only before
// the image is written again, a frame later, when it has long arrived. The
// image holds only the 4:3 area; the bars are filled by the server.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

struct _XDisplay;
struct _XGC;

namespace host {

class X11Shm {
 public:
  X11Shm() = default;
  ~X11Shm() { close(); }
  X11Shm(const X11Shm&) = delete;
  X11Shm& operator=(const X11Shm&) = delete;

  // Connects to the X server of an SDL window; false (and nothing open)
  // when the window is not on X11, the server lacks shared memory (a remote
  // display) or its pixels are not 32-bit 0xXXRRGGBB.
  bool open(SDL_Window* window);
  void close();
  bool isOpen() const { return display_ != nullptr; }
  // The server renders OpenGL directly on a GPU (DRI2 or DRI3): only then
  // is there a hardware renderer worth asking for.
  bool serverHasDri() const;
  // Something from the X server waits on SDL's own connection (events for
  // SDL to turn into its own): without it, pumping SDL's events would only
  // find out with a few system calls that there is nothing.
  bool sdlInputWaiting() const;

  // The area's pixels, w x h, rows pitch() bytes apart, to be written once
  // the previous put is complete; false when they cannot be had.
  std::uint32_t* pixels(int w, int h);
  std::ptrdiff_t pitch() const { return std::ptrdiff_t(width_) * 4; }
  // Sends the bands of area rows [first, end) to the window, with the area
  // at (x, y); `bars` fills the window around the area with black first.
  // Returns at once: the server works on it meanwhile.
  void put(int x, int y, const std::vector<std::pair<int, int>>& bands, bool bars, int windowW, int windowH);

 private:
  void waitForPut();
  void freeImage();

  _XDisplay* display_ = nullptr;
  _XDisplay* sdlDisplay_ = nullptr;
  unsigned long window_ = 0;
  _XGC* gc_ = nullptr;
  void* visual_ = nullptr;
  int depth_ = 0;
  int completionEvent_ = 0;
  struct Image;
  Image* image_ = nullptr;
  int width_ = 0, height_ = 0;
  bool putPending_ = false;
};

}  // namespace host
