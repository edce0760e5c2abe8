#include "host/window/x11_shm.h"

#include "host/window/stop_signals.h"

#include <SDL_syswm.h>
#include <algorithm>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace host {

struct X11Shm::Image {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
};

namespace {

bool attachFailed = false;
extern "C" int onAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

}  // namespace

bool X11Shm::open(SDL_Window* window) {
  close();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = XOpenDisplay(XDisplayString(info.info.x11.display));
  if (!d) return false;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  XWindowAttributes a;
  if (!XShmQueryVersion(d, &major, &minor, &pixmaps) || !XGetWindowAttributes(d, info.info.x11.window, &a) ||
      a.depth != 24 || a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 ||
      a.visual->blue_mask != 0xFF) {
    XCloseDisplay(d);
    return false;
  }
  display_ = d;
  sdlDisplay_ = info.info.x11.display;
  window_ = info.info.x11.window;
  visual_ = a.visual;
  depth_ = a.depth;
  gc_ = XCreateGC(d, window_, 0, nullptr);
  XSetForeground(d, gc_, 0);
  completionEvent_ = XShmGetEventBase(d) + ShmCompletion;
  // A server that cannot reach our memory (another machine) says so only
  // when the first image is attached.
  if (!pixels(320, 240)) {
    close();
    return false;
  }
  return true;
}

bool X11Shm::serverHasDri() const {
  int op = 0, event = 0, error = 0;
  return display_ && (XQueryExtension(display_, "DRI3", &op, &event, &error) ||
                      XQueryExtension(display_, "DRI2", &op, &event, &error));
}

bool X11Shm::sdlInputWaiting() const {
  if (!sdlDisplay_) return true;
  if (XEventsQueued(sdlDisplay_, QueuedAlready) > 0) return true;
  pollfd p{ConnectionNumber(sdlDisplay_), POLLIN, 0};
  return poll(&p, 1, 0) != 0;
}

void X11Shm::close() {
  if (!display_) return;
  freeImage();
  XFreeGC(display_, gc_);
  XCloseDisplay(display_);
  display_ = sdlDisplay_ = nullptr;
  gc_ = nullptr;
}

void X11Shm::waitForPut() {
  // The completion has nearly always arrived by the next frame: one read
  // without waiting takes it in. Otherwise the wait is a poll of our own on
  // the connection, not XNextEvent, whose wait inside xcb goes on through
  // signals: a server that has stopped answering must not keep a stop
  // signal from being seen. After one, the pixels are written over while the
  // server may still read them, which costs at worst one torn frame.
  while (putPending_) {
    while (XEventsQueued(display_, QueuedAfterReading) > 0) {
      XEvent e;
      XNextEvent(display_, &e);  // queued: no wait
      if (e.type == completionEvent_) putPending_ = false;
    }
    if (!putPending_ || stopSignalled()) return;
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    poll(&p, 1, 100);  // a signal on another thread is seen within 100 ms
  }
}

void X11Shm::freeImage() {
  if (!image_) return;
  waitForPut();
  XShmDetach(display_, &image_->segment);
  XDestroyImage(image_->image);  // frees the XImage, not the segment
  shmdt(image_->segment.shmaddr);
  delete image_;
  image_ = nullptr;
  width_ = height_ = 0;
}

std::uint32_t* X11Shm::pixels(int w, int h) {
  if (!display_ || w <= 0 || h <= 0) return nullptr;
  waitForPut();
  if (image_ && w == width_ && h == height_) return reinterpret_cast<std::uint32_t*>(image_->image->data);
  freeImage();
  auto* img = new Image;
  img->image = XShmCreateImage(display_, static_cast<Visual*>(visual_), unsigned(depth_), ZPixmap, nullptr,
                               &img->segment, unsigned(w), unsigned(h));
  bool ok = img->image && img->image->bits_per_pixel == 32 && img->image->bytes_per_line == 4 * w;
  if (ok) {
    img->segment.shmid = shmget(IPC_PRIVATE, std::size_t(4) * std::size_t(w) * std::size_t(h), IPC_CREAT | 0600);
    ok = img->segment.shmid >= 0;
  }
  if (ok) {
    img->segment.shmaddr = img->image->data = static_cast<char*>(shmat(img->segment.shmid, nullptr, 0));
    ok = img->segment.shmaddr != reinterpret_cast<char*>(-1);
    if (!ok) img->image->data = img->segment.shmaddr = nullptr;
  }
  if (ok) {
    img->segment.readOnly = True;
    XSync(display_, False);
    attachFailed = false;
    auto previous = XSetErrorHandler(onAttachError);
    XShmAttach(display_, &img->segment);
    XSync(display_, False);
    XSetErrorHandler(previous);
    ok = !attachFailed;
  }
  // Marked for removal now: the segment goes when both sides let go of it,
  // even if this process is killed.
  if (img->segment.shmid >= 0 && img->segment.shmaddr) shmctl(img->segment.shmid, IPC_RMID, nullptr);
  if (!ok) {
    if (img->segment.shmaddr) shmdt(img->segment.shmaddr);
    if (img->image) {
      img->image->data = nullptr;
      XDestroyImage(img->image);
    }
    delete img;
    return nullptr;
  }
  image_ = img;
  width_ = w;
  height_ = h;
  return reinterpret_cast<std::uint32_t*>(img->image->data);
}

void X11Shm::put(int x, int y, const std::vector<std::pair<int, int>>& bands, bool bars, int windowW, int windowH) {
  if (!image_) return;
  if (bars) {
    XRectangle r[4] = {{0, 0, std::uint16_t(windowW), std::uint16_t(y)},
                       {0, short(y + height_), std::uint16_t(windowW), std::uint16_t(std::max(0, windowH - y - height_))},
                       {0, short(y), std::uint16_t(x), std::uint16_t(height_)},
                       {short(x + width_), short(y), std::uint16_t(std::max(0, windowW - x - width_)), std::uint16_t(height_)}};
    XFillRectangles(display_, window_, gc_, r, 4);
  }
  for (std::size_t i = 0; i < bands.size(); ++i) {
    auto [first, end] = bands[i];
    bool last = i + 1 == bands.size();
    XShmPutImage(display_, window_, gc_, image_->image, 0, first, x, y + first, unsigned(width_),
                 unsigned(end - first), last ? True : False);
    if (last) putPending_ = true;
  }
  XFlush(display_);
}

}  // namespace host
