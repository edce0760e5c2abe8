#include "host/capture/capture.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "host/capture/atomic_file.h"
#include "host/capture/capture_signals.h"
#include "host/capture/gif_writer.h"
#include "host/capture/png_pool.h"
#include "host/capture/video_pipe.h"
#include "host/common/program_name.h"
#include "host/common/regular_files.h"
#include "host/common/scripted_run.h"
#include "pc/front_end.h"

namespace host {
namespace {

struct Failure {
  std::string message;
};
struct MaxFramesReached {};

void stopIfSignalled() {
  if (int sig = CaptureSignals::caught()) throw Failure{CaptureSignals::describe(sig)};
}

// The trace file: the run's trace text, gathered and written in large
// pieces.
class Trace : public TraceOut {
 public:
  // `path` "-": standard output.
  std::string open(const std::string& path) {
    if (path == "-") {
      fd_ = STDOUT_FILENO;
    } else {
      file_ = std::make_unique<AtomicFile>(path);
      if (std::string err = file_->create(); !err.empty()) return err;
    }
    return {};
  }

  void text(const char* p, std::size_t n) override {
    while (n > 0) {
      // A write error ends the run at once, as an unwritable PNG does.
      if (used_ == sizeof buf_ && !flush()) throw Failure{error_};
      std::size_t k = std::min(n, sizeof buf_ - used_);
      std::memcpy(buf_ + used_, p, k);
      used_ += k;
      p += k;
      n -= k;
    }
  }

  // Writes what is left and puts the file in place; with `keep` false
  // (the run failed) removes the file instead. Standard output gets what
  // was traced either way.
  std::string finish(bool keep) {
    if (!keep && file_) {
      file_->discard();
      return {};
    }
    if (!flush()) return error_;
    return file_ ? file_->commit() : std::string();
  }

 private:
  bool flush() {
    if (used_ > 0 && error_.empty()) {
      error_ = file_ ? file_->write(buf_, used_) : writeAll(fd_, buf_, used_);
      if (!file_ && !error_.empty()) error_ = "standard output: " + error_;
    }
    used_ = 0;
    return error_.empty();
  }

  std::unique_ptr<AtomicFile> file_;
  int fd_ = -1;
  std::string error_;
  std::size_t used_ = 0;
  char buf_[1 << 16];
};

class CaptureSink : public ScriptedRun {
 public:
  CaptureSink(const CaptureOptions& o, Trace* trace, VideoPipe* video, PngFrames* png, GifWriter* gif)
      : ScriptedRun(o.keys, o.maxFrames > 0 ? o.maxFrames - 1 : 0, trace), o_(o), video_(video), png_(png),
        gif_(gif) {
    inputAt = o.input;
  }

  void fileMissing(const char* name, const char* reason) override { missing_.report(name, reason); }

 private:
  void take(const pc::Frame& f, int /*keys*/) override {
    stopIfSignalled();
    bool selected = o_.selected(f.number);
    if (selected && png_) {
      std::string err = png_->add(f.number, f.video, f.dac);
      if (!err.empty()) throw Failure{err};
    }
    if (selected && video_) {
      std::string err = video_->write(f.video, f.dac);
      if (!err.empty()) throw Failure{err};
    }
    if (gif_ && o_.gifSelected(f.number)) {
      std::string err = gif_->add(f.video, f.dac, f.time);
      if (!err.empty()) throw Failure{err};
    }
  }
  void stop() override { throw MaxFramesReached{}; }

  MissingFileNotice missing_{programName()};
  const CaptureOptions& o_;
  VideoPipe* video_;
  PngFrames* png_;
  GifWriter* gif_;
};

}  // namespace

CaptureResult runCapture(const CaptureOptions& o, void (*program)()) {
  CaptureResult r;
  CaptureSignals signals;
  // A signal while an output is opened (a FIFO waiting for its reader) is
  // what stopped the run.
  auto stopped = [&r] {
    if ((r.signal = CaptureSignals::caught())) r.error = CaptureSignals::describe(r.signal) + " (" + r.error + ")";
    return r;
  };
  std::unique_ptr<Trace> trace;
  if (!o.trace.empty()) {
    trace = std::make_unique<Trace>();
    r.error = trace->open(o.trace);
    if (!r.error.empty()) return stopped();
  }
  std::unique_ptr<VideoPipe> video;
  if (!o.video.empty()) {
    video = std::make_unique<VideoPipe>();
    r.error = video->start(o.video, o.every, o.videoLossless);
    if (!r.error.empty()) return stopped();
  }

  if (!o.pngDir.empty()) {
    r.error = preparePngDir(o.pngDir);
    if (!r.error.empty()) return r;
  }
  std::unique_ptr<PngFrames> png;
  if (!o.pngDir.empty()) png = std::make_unique<PngFrames>(o.pngDir);
  std::unique_ptr<GifWriter> gif;
  if (!o.gif.empty()) {
    gif = std::make_unique<GifWriter>(o.gif, o.gifLoops, o.gifScale);
    r.error = gif->start();
    if (!r.error.empty()) return r;
  }
  CaptureSink sink(o, trace.get(), video.get(), png.get(), gif.get());
  auto t0 = std::chrono::steady_clock::now();
  pc::useFileOpener(&regularFiles());
  pc::boot(pc::Clock::Virtual, &sink);
  try {
    program();
  } catch (const MaxFramesReached&) {
    r.hitMaxFrames = true;
  } catch (const Failure& f) {
    r.error = f.message;
  }
  if (png) {
    std::string err = png->finish();
    if (r.error.empty()) r.error = err;
  }
  r.hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.pcSeconds = pc::seconds();
  r.frames = sink.frames();
  pc::boot(pc::Clock::Virtual);  // the sink goes away

  // A signal is the cause of whatever failed after it (ffmpeg, in the same
  // process group, gets a Ctrl+C too), and one after the last frame still
  // keeps the outputs from their place.
  r.signal = CaptureSignals::caught();
  if (r.signal) r.error = CaptureSignals::describe(r.signal);
  if (r.error.empty() && video) r.error = video->finish();
  if (gif) {
    if (r.error.empty())
      r.error = gif->finish();
    else
      gif->discard();
  }
  if (trace) {
    std::string err = trace->finish(r.error.empty());
    if (r.error.empty()) r.error = err;
  }
  return r;
}

}  // namespace host
