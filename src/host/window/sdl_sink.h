// The window front end: the PC's display in an SDL window, the host's
// keyboard into the PC's keyboard buffer, the speaker on the sound device.
//
// Two threads meet here. The PC runs the demo on a thread of its own and
// calls the Sink methods; they only copy the frame into a mailbox and pick
// up the keys that arrived, a few microseconds. The main thread owns SDL
// (serve()): it pumps the events and draws the newest frame. Drawing, with
// SDL's wait for the display server's answer, takes most of a millisecond
// where no GPU helps; on the PC's thread that time would be missing from the
// demo's own timing.
#pragma once
#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host/window/sdl_audio.h"
#include "host/window/sdl_window.h"
#include "pc/pc.h"

namespace host {

// Thrown on the PC's thread from the Sink calls once the program is to end
// (window closed, SIGINT, SIGTERM, a window that failed).
struct Stop {};

// What a key press puts into the keyboard buffer: its ASCII code for the
// printable keys and Enter, Esc, Backspace, Tab, else 0; -1 for a modifier
// key pressed alone, which the BIOS never buffers.
int keyCode(const SDL_Keysym& key);
// Alt+Enter: the window's fullscreen switch, not a key for the demo.
bool isFullscreenToggle(const SDL_Keysym& key);

class SdlSink : public pc::Sink {
 public:
  // SDL and its video; throws SdlError when no display can be opened. The
  // sound device is optional.
  SdlSink();
  ~SdlSink() override;
  SdlSink(const SdlSink&) = delete;
  SdlSink& operator=(const SdlSink&) = delete;

  // --- The PC's thread ---
  void modeSet(int mode) override;  // 13h opens the window, text mode closes it
  void frame(const pc::Frame& f) override;
  void speaker(unsigned hz) override { speaker_.setFrequency(hz); }
  void finished();                  // the demo has returned (or stopped)

  // --- The main thread ---
  // Until the PC has finished or the program is to stop: events, window,
  // frames. Returns the error that ended it, empty for a normal end.
  std::string serve();
  // One round of serve(), waiting at most timeoutMs for the PC; false once
  // serving is over.
  bool serveOnce(int timeoutMs);
  bool windowOpen() const { return window_.isOpen(); }

 private:
  void pumpEvents();     // main thread
  void takeKeys();       // PC thread, with mutex_ held
  void throwIfStopped();  // PC thread, with mutex_ held

  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_:
  std::vector<UC> video_ = std::vector<UC>(kScreenBytes);
  std::vector<UC> dac_ = std::vector<UC>(kPaletteBytes);
  bool freshFrame_ = false;
  int mode_ = 3;
  bool finished_ = false;
  bool stop_ = false;
  std::deque<int> keys_;
  std::string error_;
  // Main thread only:
  Window window_;
  Speaker speaker_;
  std::vector<UC> shownVideo_ = std::vector<UC>(kScreenBytes);
  std::vector<UC> shownDac_ = std::vector<UC>(kPaletteBytes);
};

}  // namespace host
