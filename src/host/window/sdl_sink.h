// The window front end: the PC's display in an SDL window, the host's
// keyboard and mouse into the PC, the speaker on the sound device.
//
// Everything happens on the PC's own thread, at the hand-over of each frame
// (and at mode switches): the window's events are handled, the keys that
// arrived enter the keyboard buffer, and the frame is drawn. Drawing takes
// host time, but no PC time: the clock's next sleep is that much shorter
// (src/pc/realtime.cpp), so the demo's timing stays the PC's.
#pragma once
#include <SDL.h>

#include <array>
#include <mutex>
#include <utility>

#include "host/common/key_action.h"
#include "host/common/regular_files.h"
#include "host/common/runner.h"
#include "host/posix/host_clock.h"
#include "host/posix/last_gif.h"
#include "host/window/sdl_audio.h"
#include "host/window/sdl_window.h"
#include "pc/front_end.h"

namespace host {

// A key event as host::keyAction takes it: the key at its SDL scancode
// (host/window/sdl_keys.h) and whether it is reserved (host::kReservedKeys).
KeyPress press(const SDL_KeyboardEvent& e);

class SdlSink : public pc::Sink {
 public:
  // SDL and its video; throws SdlError when no display can be opened. The
  // sound device is optional.
  SdlSink();
  ~SdlSink() override;
  SdlSink(const SdlSink&) = delete;
  SdlSink& operator=(const SdlSink&) = delete;

  // Mode 13h opens the window, text mode closes it. Both calls throw
  // host::Stop once the program is to end (window closed, SIGINT, SIGTERM,
  // SIGHUP), and SdlError when the window fails.
  void modeSet(int mode) override;
  void frame(const pc::Frame& f) override;
  void speaker(unsigned hz) override {
    tone_ = hz;
    speaker_.setFrequency(hz);
  }
  // The clock the Pause key stops (the PC's host clock); none: the Pause
  // key still pauses the picture, and the PC catches up afterwards.
  void setClock(MonotonicClock* clock) { clock_ = clock; }
  void fileMissing(const char* name, const char* reason) override { missing_.report(name, reason); }
  // What the GIF key saves with (none: the key does nothing).
  void setLastGif(LastGif* gif) { gif_ = gif; }
  bool windowOpen() const { return window_.isOpen(); }
  // The program's hint in the title until the first key (see Window).
  void setHint(std::string hint) { window_.setHint(std::move(hint)); }
  // For the runner's watchdog while the program's thread is away from the
  // PC (and so from SDL): takes SDL's events in and says whether the window
  // was closed. The other events wait for the program's thread.
  bool closeAsked();
  Window& window() { return window_; }

 private:
  // Takes in what arrived, at most kEventsPerPump events a frame, so that a
  // flood of keys never holds up a frame for long; the rest wait for the
  // next. Alt+Enter presses in one go switch full screen once if their
  // number is odd. Then throws Stop if the program is to end.
  void pumpEvents();
  // The window's own events (closing, exposure, lost render targets):
  // handled, true; any other event: false.
  bool windowEvent(const SDL_Event& e);
  // The Pause key: the PC stands still (its clock too), the speaker is
  // silent and the title says so, until the next key, Pause included, which
  // the PC never gets; a modifier alone and Alt+Enter (full screen) do not
  // end the pause, and the window is redrawn meanwhile. Returns at once
  // when the program is to end.
  void pauseUntilNextKey();
  void keyDown(const SDL_KeyboardEvent& e);
  void keyUp(const SDL_KeyboardEvent& e);
  void releaseAll();
  bool pointerEvent(const SDL_Event& e);  // the mouse's events: handled, true
  void showHostPointer();
  void screenshot();
  void lastGif();

  Window window_;
  Speaker speaker_;
  MissingFileNotice missing_{programName()};
  MonotonicClock* clock_ = nullptr;
  LastGif* gif_ = nullptr;
  unsigned tone_ = 0;
  bool stop_ = false;
  int framesUnpumped_ = 0;
  std::array<std::array<bool, 128>, 2> held_{};  // [extended][scan]: the keys whose make the PC has
  unsigned buttons_ = 0;
  std::uint64_t shownFrame_ = 0;  // the number of the frame on screen
  int pointerX_ = -1000, pointerY_ = -1000;
  bool overPicture_ = false, hostPointerShown_ = true;
};

}  // namespace host
