// The terminal front end's sink. The PC's thread only copies each frame
// into a slot and reads the keys that arrived; a writer thread takes the
// newest frame from the slot, renders what changed and writes it. A
// terminal slower than the PC (SSH) therefore loses frames from the screen,
// never from the demo: a frame that is replaced in the slot before the
// writer took it is never drawn.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/common/regular_files.h"
#include "host/posix/host_clock.h"
#include "host/posix/last_gif.h"
#include "host/term/term_keys.h"
#include "host/term/term_render.h"
#include "host/term/term_tty.h"
#include "host/common/runner.h"
#include "pc/front_end.h"

namespace host::term {

// The sink's calls throw host::Stop once the program is to end (Ctrl+C,
// SIGINT, SIGTERM, SIGHUP); the runner catches it. SIGTSTP is taken at the
// same place, between two frames.

class TermSink : public pc::Sink {
 public:
  // in: the terminal's input (-1: none); out: where the frames are written
  // (non-blocking or not); its size is read from out (TIOCGWINSZ).
  TermSink(int in, int out, ColorMode mode, Blocks blocks);
  ~TermSink() override { finish(); }
  TermSink(const TermSink&) = delete;
  TermSink& operator=(const TermSink&) = delete;

  // At most this many frames a second are drawn (0: as many as the
  // terminal takes); for a link whose bytes cost. Set before the first frame.
  void setMaxFps(int fps) { maxFps_ = fps; }

  // What SIGTSTP suspends: the terminal is given back and the clock
  // paused while the process is stopped (either may be null).
  void setSuspension(TerminalState* terminal, MonotonicClock* clock) {
    terminal_ = terminal;
    clock_ = clock;
  }
  // What the GIF key saves with (null: the key does nothing).
  void setLastGif(LastGif* gif) { gif_ = gif; }
  // Where the program's missing files are told (null: nowhere).
  void setMissingFileNotice(MissingFileNotice* notice) { missing_ = notice; }
  // Where the screenshot key's line goes (null: stderr). The terminal's
  // front end holds it until the terminal is back: drawn on the demo's
  // screen it would be drawn over at once.
  void setNoticeFile(std::FILE* f) { notices_ = f; }

  void modeSet(int mode) override;
  void frame(const pc::Frame& f) override;
  void fileMissing(const char* name, const char* reason) override {
    if (missing_) missing_->report(name, reason);
  }

  // For the runner's watchdog while the program's thread is away from the
  // PC: reads what was typed and says whether it held Ctrl+C. The other
  // keys are dropped (the program was not reading them).
  bool interruptTyped();

  // The terminal changed size: the writer reads it anew and redraws.
  void resized() { resize_ = true; wake_.notify_one(); }
  // Ends the writer: it finishes the frame it writes (for at most
  // kFinishMs on a terminal that takes nothing, and then leaves what ends
  // the sequence it cut to the terminal's restore) and draws no other.
  void finish();

  // For tests and the figures.
  bool waitUntilDrawn(int timeoutMs);  // the newest frame is written
  std::uint64_t framesTaken() const { return taken_; }
  std::uint64_t framesDrawn() const { return drawn_; }
  std::uint64_t bytesWritten() const { return bytes_; }

 private:
  // Then throws Stop when the program is to end. `shown`: the frame just
  // handed over, which the screenshot key saves (null: none yet).
  void readKeys(const pc::Frame* shown);
  // F12: `shown` as the capture tool's indexed PNG in the current directory.
  void screenshot(const pc::Frame* shown);
  void mouse(const MouseReport& r);
  // SIGTSTP: the writer parked, the terminal restored, the clock paused,
  // the process stopped; after SIGCONT all of it back and a full redraw.
  void suspend();
  void submit(const UC* video, const UC* dac);
  void writerLoop();

  int in_, out_;
  KeyDecoder keys_;
  HeldKeys held_;
  unsigned mouseButtons_ = 0;
  bool stop_ = false;
  TerminalState* terminal_ = nullptr;
  MonotonicClock* clock_ = nullptr;
  MissingFileNotice* missing_ = nullptr;
  std::FILE* notices_ = nullptr;
  LastGif* gif_ = nullptr;
  std::uint64_t newestFrame_ = 0;  // the number of the newest frame taken

  std::mutex mutex_;
  std::condition_variable wake_, drawnCv_;
  std::vector<UC> pendingVideo_, pendingDac_;  // the newest frame, not yet taken
  bool pending_ = false;
  bool writing_ = false;
  bool quit_ = false;
  bool suspended_ = false;  // the writer writes nothing
  // The writer is to be done soon (the end, a stop): it gives up a frame
  // the terminal does not take within kFinishMs, and leaves in cut_ the
  // bytes that finish the sequence it stopped in.
  std::atomic<bool> hurry_{false};
  std::string cut_;
  int maxFps_ = 0;
  std::atomic<bool> resize_{true};
  std::atomic<std::uint64_t> taken_{0}, drawn_{0}, bytes_{0};
  Renderer renderer_;
  CellLayout layout_;  // the renderer's, for the mouse; under mutex_
  std::thread writer_;
};

// The terminal's size through TIOCGWINSZ; 80x25 when fd tells none.
Geometry terminalSize(int fd);

}  // namespace host::term
