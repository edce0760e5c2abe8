#include "host/term/term_sink.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "host/capture/screenshot.h"
#include "host/common/key_action.h"
#include "host/common/program_name.h"
#include "host/term/term_signals.h"
#include "host/term/term_tty.h"
#include "host/posix/stop_signals.h"

namespace host::term {

Geometry terminalSize(int fd) {
  Geometry g;
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    g.cols = ws.ws_col;
    g.rows = ws.ws_row;
    g.xpixel = ws.ws_xpixel;
    g.ypixel = ws.ws_ypixel;
  }
  return g;
}

TermSink::TermSink(int in, int out, ColorMode mode, Blocks blocks)
    : in_(in),
      out_(out),
      pendingVideo_(kScreenBytes),
      pendingDac_(kPaletteBytes),
      renderer_(mode, blocks, terminalSize(out)),
      layout_(renderer_.layout()) {
  writer_ = std::thread([this] { writerLoop(); });
}

void TermSink::finish() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  hurry_ = true;
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
  // The writer is gone: what it cut goes ahead of the restore.
  if (terminal_ && !cut_.empty()) terminal_->cut(std::exchange(cut_, {}));
}

void TermSink::modeSet(int mode) {
  // The mode switch leaves a black screen until frame 0 is handed over.
  if (mode == 0x13) submit(pc::video(), pc::dac());
  readKeys(nullptr);
}

void TermSink::frame(const pc::Frame& f) {
  submit(f.video, f.dac);
  newestFrame_ = f.number;
  readKeys(&f);
}

void TermSink::submit(const UC* video, const UC* dac) {
  {
    std::lock_guard lock(mutex_);
    std::memcpy(pendingVideo_.data(), video, kScreenBytes);
    std::memcpy(pendingDac_.data(), dac, kPaletteBytes);
    pending_ = true;
  }
  ++taken_;
  wake_.notify_one();
}

namespace {


void toController(const std::vector<ScanStep>& steps) {
  for (const ScanStep& s : steps) {
    if (s.make) host::liveInput().keyMake(s.code.scan, s.code.extended);
    else host::liveInput().keyBreak(s.code.scan, s.code.extended);
  }
}

}  // namespace

void TermSink::readKeys(const pc::Frame* shown) {
  // A frame has passed for the keys whose release the terminal does not tell.
  std::vector<ScanStep> steps;
  held_.frame(steps);
  // A few reads at most per frame; a terminal typing faster than that
  // waits for the next frame.
  for (int reads = 0; in_ >= 0 && reads < 8; ++reads) {
    pollfd p{in_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
    char buf[256];
    ssize_t n = read(in_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      in_ = -1;  // end of input: no more keys, the demo goes on
      break;
    }
    for (const TermInput& in : keys_.feed(buf, std::size_t(n))) {
      if (in.kind == TermInput::Kind::Mouse) {
        mouse(in.mouse);
      } else if (in.kind == TermInput::Kind::FocusLost) {
        // As the window does: no key stays down that the terminal will
        // never release.
        toController(std::exchange(steps, {}));
        held_.forget();
        host::liveInput().releaseKeys();
      } else if (in.key.name == key::kInterrupt) {
        stop_ = true;  // reserved: no key for the PC at any level
      } else if (Reserved r = reservedKey(
                     in.key.name, {(in.key.mods & kShift) != 0, (in.key.mods & kCtrl) != 0, (in.key.mods & kAlt) != 0},
                     FrontEndKind::Terminal);
                 r != Reserved::None) {
        // The screenshot keys (F12, Shift+F12), press, repeat and release
        // alike: the PC never sees them. A terminal tells no release and
        // repeats a held key as presses: each press F12 sends is a picture.
        if (r == Reserved::Screenshot) screenshot(shown);
        if (r == Reserved::Gif && in.key.action == KeyAction::Press && gif_ && taken_ > 0)
          gif_->save(newestFrame_, host::liveRecord());  // the last seconds, replayed by NAME-capture
      } else {
        held_.feed(in.key, steps);
      }
    }
  }
  toController(steps);
  if (stop_ || stopSignalled()) {
    stop_ = true;
    throw host::Stop{};
  }
  if (takeSuspend()) suspend();
}

// The frame handed over last, the one the writer draws or has drawn, into
// a picture file. It is written here, on the PC's thread, between two
// frames: the PC's time runs on as it would have (the host clock catches
// up), and the program sees nothing of it.
void TermSink::screenshot(const pc::Frame* shown) {
  if (!shown) return;  // no frame handed over yet: nothing on screen to keep
  // Named by the program, as the window's and the page's pictures are:
  // vgademo_add_program's NAME, which the terminal's build names NAME-term.
  std::string name = programName();
  if (name.size() > 5 && name.ends_with("-term")) name.resize(name.size() - 5);
  std::string why;
  std::string file = saveScreenshot("", name, shown->number, shown->video, shown->dac, why);
  std::FILE* to = notices_ ? notices_ : stderr;
  if (!file.empty()) std::fprintf(to, "%s: screenshot %s\n", programName().c_str(), file.c_str());
  else std::fprintf(to, "%s: no screenshot: %s\n", programName().c_str(), why.c_str());
  std::fflush(to);
}

void TermSink::mouse(const MouseReport& r) {
  CellLayout layout;
  {
    std::lock_guard lock(mutex_);
    layout = layout_;
  }
  Point at = picturePoint(layout, r.col, r.row);
  if (at.valid) host::liveInput().mouseMoveTo(at.x, at.y);
  if (r.buttons != mouseButtons_) host::liveInput().mouseButtons(mouseButtons_ = r.buttons);
}

bool TermSink::interruptTyped() {
  for (int reads = 0; in_ >= 0 && reads < 8 && !stop_; ++reads) {
    pollfd p{in_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
    char buf[256];
    ssize_t n = read(in_, buf, sizeof buf);
    if (n <= 0) break;
    for (const TermInput& in : keys_.feed(buf, std::size_t(n)))
      if (in.kind == TermInput::Kind::Key && in.key.name == key::kInterrupt) stop_ = true;
  }
  return stop_;
}

void TermSink::suspend() {
  std::string cut;
  {
    // A write under way is finished first; on a terminal that takes
    // nothing the writer gives it up after kFinishMs, where it stands. The
    // wait has a bound of its own besides, for a writer held up elsewhere.
    std::unique_lock lock(mutex_);
    suspended_ = true;
    hurry_ = true;
    wake_.notify_one();
    drawnCv_.wait_for(lock, std::chrono::milliseconds(kFinishMs + 2000), [&] { return !writing_; });
    cut = std::exchange(cut_, {});
  }
  // The terminal's keyboard modes go with the restore: releases of the
  // keys held now will not come.
  held_.forget();
  host::liveInput().releaseKeys();
  if (mouseButtons_) host::liveInput().mouseButtons(mouseButtons_ = 0);
  if (clock_) clock_->pause();
  if (terminal_) {
    terminal_->cut(std::move(cut));
    terminal_->restore();
  }
  stopProcess();
  if (terminal_) terminal_->enter();
  {
    // The screen was cleared and may have changed size meanwhile.
    std::lock_guard lock(mutex_);
    hurry_ = false;
    suspended_ = false;
    resize_ = true;
  }
  wake_.notify_one();
  if (clock_) clock_->resume();
}

void TermSink::writerLoop() {
  std::vector<UC> video(kScreenBytes), dac(kPaletteBytes);
  bool haveFrame = false;
  bool broken = false;  // the terminal refused a write: nothing more is sent
  std::string out;
  out.reserve(1 << 16);
  for (;;) {
    bool redraw = false;
    {
      std::unique_lock lock(mutex_);
      writing_ = false;
      drawnCv_.notify_all();
      // SIGWINCH has no thread of its own to wake: look at it now and then.
      while (!quit_ && (suspended_ || (!pending_ && !resize_))) {
        wake_.wait_for(lock, std::chrono::milliseconds(50));
        if (takeResize()) resize_ = true;
      }
      if (quit_) return;
      if (pending_) {
        video.swap(pendingVideo_);
        dac.swap(pendingDac_);
        pending_ = false;
        haveFrame = true;
      }
      redraw = resize_.exchange(false);
      writing_ = true;
    }
    if (takeResize()) redraw = true;
    if (redraw) {
      renderer_.resize(terminalSize(out_));
      std::lock_guard lock(mutex_);
      layout_ = renderer_.layout();  // where the mouse's cells fall
    }
    if (!haveFrame || broken) continue;
    out.clear();
    renderer_.render(video.data(), dac.data(), out);
    // One write for the frame; on a full terminal the writer waits here,
    // while the PC's thread goes on filling the slot.
    if (!out.empty()) {
      std::size_t written = 0;
      bool whole = writeWithin(out_, out.data(), out.size(), -1, &hurry_, &written);
      bytes_ += written;
      if (!whole && hurry_) {
        // Given up on the way out: the sequence it stands in is finished
        // by the restore, and what the terminal shows is not known.
        std::lock_guard lock(mutex_);
        cut_ = out.substr(written, sequenceEnd(out.data(), out.size(), written) - written);
        renderer_.invalidate();
      } else if (!whole) {
        broken = true;
      }
    }
    ++drawn_;
    if (maxFps_ > 0) {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, std::chrono::microseconds(1000000 / maxFps_), [&] { return quit_; });
    }
  }
}

bool TermSink::waitUntilDrawn(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return drawnCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return !pending_ && !writing_ && !resize_; });
}

}  // namespace host::term
