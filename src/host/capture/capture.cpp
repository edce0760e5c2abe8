#include "host/capture/capture.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>

#include "host/capture/atomic_file.h"
#include "host/capture/crc32.h"
#include "host/capture/png_pool.h"
#include "host/capture/video_pipe.h"
#include "pc/pc.h"
#include "shell/null.h"

namespace host {
namespace {

struct Failure {
  std::string message;
};
struct MaxFramesReached {};

// The trace: a header, then `frame time_us screen_crc32 dac_crc32
// dac_writes keys` per frame. A run has thousands of frames and most repeat
// the screen or the DAC of the frame before, so the checksums are taken only
// of what changed, and the lines are formatted here and written in large
// pieces.
class Trace {
 public:
  // `path` "-": standard output.
  std::string open(const std::string& path) {
    if (path == "-") {
      fd_ = STDOUT_FILENO;
    } else {
      file_ = std::make_unique<AtomicFile>(path);
      if (std::string err = file_->create(); !err.empty()) return err;
    }
    append("frame\ttime_us\tscreen_crc32\tdac_crc32\tdac_writes\tkeys\n");
    return {};
  }

  void frame(const pc::Frame& f, int keys) {
    if (!haveDac_ || std::memcmp(lastDac_, f.dac, kPaletteBytes) != 0) {
      std::memcpy(lastDac_, f.dac, kPaletteBytes);
      dacCrc_ = crc32(f.dac, kPaletteBytes);
      haveDac_ = true;
    }
    // A write error ends the run at once, as an unwritable PNG does.
    if (sizeof buf_ - used_ < kLongestLine && !flush()) throw Failure{error_};
    char* p = buf_ + used_;
    p = decimal(p, f.number);
    *p++ = '\t';
    p = decimal(p, f.time / pc::kTicksPerUs);
    *p++ = '\t';
    p = hex(p, screenCrc_(f.video));
    *p++ = '\t';
    p = hex(p, dacCrc_);
    *p++ = '\t';
    p = decimal(p, f.dacWrites);
    *p++ = '\t';
    p = decimal(p, keys);
    *p++ = '\n';
    used_ = std::size_t(p - buf_);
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
  static constexpr std::size_t kLongestLine = 6 * 21;  // six 64-bit fields and their separators

  template <class T>
  static char* decimal(char* p, T v) {
    return std::to_chars(p, p + 21, v).ptr;
  }
  static char* hex(char* p, std::uint32_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 7; i >= 0; --i, v >>= 4) p[i] = kDigits[v & 15];
    return p + 8;
  }
  void append(const char* s) {
    std::size_t n = std::strlen(s);
    std::memcpy(buf_ + used_, s, n);
    used_ += n;
  }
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
  ScreenCrc screenCrc_;
  bool haveDac_ = false;
  std::uint32_t dacCrc_ = 0;
  UC lastDac_[kPaletteBytes];
  std::size_t used_ = 0;
  char buf_[1 << 16];
};

class CaptureSink : public pc::Sink {
 public:
  CaptureSink(const CaptureOptions& o, Trace* trace, VideoPipe* video, PngFrames* png)
      : o_(o), trace_(trace), video_(video), png_(png) {}

  void modeSet(int mode) override {
    if (mode == 0x13) keysNow_ = press(0);
  }

  void frame(const pc::Frame& f) override {
    if (trace_) trace_->frame(f, keysNow_);
    bool selected = o_.selected(f.number);
    if (selected && png_) {
      std::string err = png_->add(f.number, f.video, f.dac);
      if (!err.empty()) throw Failure{err};
    }
    if (selected && video_) {
      std::string err = video_->write(f.video, f.dac);
      if (!err.empty()) throw Failure{err};
    }
    frames_ = f.number + 1;
    if (frames_ >= o_.maxFrames) throw MaxFramesReached{};
    keysNow_ = press(f.number + 1);
  }

  std::uint64_t frames() const { return frames_; }

 private:
  int press(std::uint64_t n) {
    auto it = o_.keys.find(n);
    int entered = 0;
    if (it != o_.keys.end())
      for (int i = 0; i < it->second; ++i) entered += pc::pushKey(' ') ? 1 : 0;
    return entered;
  }

  const CaptureOptions& o_;
  Trace* trace_;
  VideoPipe* video_;
  PngFrames* png_;
  int keysNow_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace

CaptureResult runCapture(const CaptureOptions& o) {
  CaptureResult r;
  if (!o.pngDir.empty()) {
    r.error = preparePngDir(o.pngDir);
    if (!r.error.empty()) return r;
  }
  std::unique_ptr<Trace> trace;
  if (!o.trace.empty()) {
    trace = std::make_unique<Trace>();
    r.error = trace->open(o.trace);
    if (!r.error.empty()) return r;
  }
  std::unique_ptr<VideoPipe> video;
  if (!o.video.empty()) {
    video = std::make_unique<VideoPipe>();
    r.error = video->start(o.video, o.every);
    if (!r.error.empty()) return r;
  }

  std::unique_ptr<PngFrames> png;
  if (!o.pngDir.empty()) png = std::make_unique<PngFrames>(o.pngDir);
  CaptureSink sink(o, trace.get(), video.get(), png.get());
  auto t0 = std::chrono::steady_clock::now();
  pc::boot(pc::Clock::Virtual, &sink);
  try {
    shell::main();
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

  if (r.error.empty() && video) r.error = video->finish();
  if (trace) {
    std::string err = trace->finish(r.error.empty());
    if (r.error.empty()) r.error = err;
  }
  return r;
}

}  // namespace host
