#include "host/capture/capture.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/posix/atomic_file.h"
#include "host/capture/capture_signals.h"
#include "host/capture/gif_file.h"
#include "host/capture/png_frames.h"
#include "host/capture/video_pipe.h"
#include "host/common/program_name.h"
#include "host/common/regular_files.h"
#include "host/common/runner.h"
#include "host/script/scripted_run.h"
#include "pc/front_end.h"

namespace host {
namespace {

// A failed output or a signal ends the run as an error: a Stop that says why.
using Failure = Stop;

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
  // The run is abandoned (from the watchdog): no file is left.
  void abandon() {
    if (file_) file_->discard();
  }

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

// The frames into the PNGs and the video; the runner writes the trace.
class CaptureSink : public pc::Sink {
 public:
  CaptureSink(const CaptureOptions& o, VideoPipe* video, PngFrames* png, GifWriter* gif)
      : o_(o), video_(video), png_(png), gif_(gif) {}

  void fileMissing(const char* name, const char* reason) override { missing_.report(name, reason); }
  void frame(const pc::Frame& f) override {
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

 private:
  MissingFileNotice missing_{programName()};
  const CaptureOptions& o_;
  VideoPipe* video_;
  PngFrames* png_;
  GifWriter* gif_;
};

class CaptureFrontEnd : public FrontEnd {
 public:
  CaptureFrontEnd(CaptureSink& sink, Trace* trace, VideoPipe* video, PngFrames* png, GifWriter* gif)
      : sink_(sink), trace_(trace), video_(video), png_(png), gif_(gif) {}
  pc::Sink& sink() override { return sink_; }
  // A signal the program's thread does not take (it is away from the PC)
  // ends the run from the watchdog, as the stall bound does.
  bool mustEnd(bool away) override { return away && CaptureSignals::caught() != 0; }
  bool stallEnds() override { return true; }
  int abandon() override {
    if (png_) png_->finish();  // the frames queued are written whole: no temporary file stays
    if (trace_) trace_->abandon();
    if (video_) video_->abandon();
    if (gif_) gif_->discard();
    int sig = CaptureSignals::caught();
    if (sig) std::fprintf(stderr, "%s: %s\n", programName().c_str(), CaptureSignals::describe(sig).c_str());
    return sig ? 128 + sig : kStallStatus;
  }

 private:
  CaptureSink& sink_;
  Trace* trace_;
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
    gif = std::make_unique<GifWriter>(gifFile(o.gif), o.gifLoops, o.gifScale);
    r.error = gif->start();
    if (!r.error.empty()) return r;
  }
  CaptureSink sink(o, video.get(), png.get(), gif.get());
  CaptureFrontEnd fe(sink, trace.get(), video.get(), png.get(), gif.get());
  Runner runner(0, nullptr, programName().c_str());  // the name stands as the tool set it
  runner.keys(o.keys);
  runner.input(o.input);
  runner.jumps(o.jumps);
  runner.checks(o.checks);
  runner.maxFrames(o.maxFrames);
  runner.trace(trace.get());
  runner.stallSeconds(double(o.stallSeconds));
  RunResult run;
  try {
    run = runner.run(program, fe);
  } catch (const Failure& f) {
    r.error = f.why;  // thrown by the trace's writes, outside the program
  }
  r.hitMaxFrames = run.hitLimit;
  if (run.wasStopped) r.error = run.stopped;
  if (png) {
    std::string err = png->finish();
    if (r.error.empty()) r.error = err;
  }
  r.hostSeconds = run.hostSeconds;
  r.pcSeconds = run.pcSeconds;
  r.frames = run.frames;
  r.diverged = run.diverged;
  r.checked = run.checked;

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

std::string replayLine(const std::string& file, const CaptureResult& r) {
  char line[512];
  if (r.diverged) {
    const auto& d = *r.diverged;
    std::snprintf(line, sizeof line,
                  "%s: the replay diverged at frame %llu: the record shows screen %08x DAC %08x, the replay "
                  "screen %08x DAC %08x\n",
                  file.c_str(), static_cast<unsigned long long>(d.frame), unsigned(d.want.first),
                  unsigned(d.want.second), unsigned(d.got.first), unsigned(d.got.second));
  } else {
    std::snprintf(line, sizeof line, "%s: the replay matched all %llu frames it checks\n", file.c_str(),
                  static_cast<unsigned long long>(r.checked));
  }
  return line;
}

}  // namespace host
