#include "host/capture/capture.h"

#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "host/capture/crc32.h"
#include "host/capture/png_writer.h"
#include "host/present.h"
#include "pc/pc.h"
#include "shell/null.h"

extern char** environ;

namespace host {

const std::vector<std::uint64_t> kDefaultKeys = {700, 2600};

namespace {

bool parseNumber(const std::string& s, std::uint64_t& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

std::string dirOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Failure {
  std::string message;
};
struct MaxFramesReached {};

// A file written under a temporary name in its own directory and renamed
// into place once complete, so that a failed run leaves no partial file.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path) : path_(std::move(path)) {
    tmp_ = dirOf(path_) + "/." + baseOf(path_) + ".part";
  }
  ~AtomicFile() { discard(); }
  std::string open() {
    f_ = std::fopen(tmp_.c_str(), "wb");
    return f_ ? "" : path_ + ": " + std::strerror(errno);
  }
  std::FILE* get() const { return f_; }
  std::string commit() {
    bool ok = !std::ferror(f_);
    ok = (std::fclose(f_) == 0) && ok;
    f_ = nullptr;
    if (!ok || std::rename(tmp_.c_str(), path_.c_str()) != 0) {
      std::string e = path_ + ": " + std::strerror(errno ? errno : EIO);
      std::remove(tmp_.c_str());
      return e;
    }
    tmp_.clear();
    return {};
  }
  void discard() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    if (!tmp_.empty()) std::remove(tmp_.c_str());
    tmp_.clear();
  }
  const std::string& tmpPath() const { return tmp_; }

 private:
  std::string path_, tmp_;
  std::FILE* f_ = nullptr;
};

std::string findOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  const char* p = path ? path : "/usr/bin:/bin";
  while (true) {
    const char* end = std::strchr(p, ':');
    size_t len = end ? size_t(end - p) : std::strlen(p);
    char full[4096];
    int n = len ? std::snprintf(full, sizeof full, "%.*s/%s", int(len), p, name)
                : std::snprintf(full, sizeof full, "./%s", name);
    if (n > 0 && size_t(n) < sizeof full && ::access(full, X_OK) == 0) return full;
    if (!end) return {};
    p = end + 1;
  }
}

// Frames go to ffmpeg as raw RGB on a pipe. It is started with an argument
// vector, never through a shell, so the file name is only ever a file name.
class VideoPipe {
 public:
  std::string start(const std::string& path, std::uint64_t every) {
    std::string ffmpeg = findOnPath("ffmpeg");
    if (ffmpeg.empty()) return "--video needs ffmpeg, which is not installed (not found on PATH)";
    // ffmpeg picks the container from the extension: keep it on the temporary name.
    tmp_ = dirOf(path) + "/.part-" + baseOf(path);
    path_ = path;
    int fds[2];
    if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
    // 25.175 MHz / 359200 dots per frame, divided by --every.
    std::string rate = "25175000/" + std::to_string(359200 * every);
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
        "rgb24", "-video_size", "320x200", "-framerate", rate, "-i", "-", "-vf",
        "scale=iw*4:ih*4:flags=neighbor,setsar=5/6", "-pix_fmt", "yuv420p", tmp_};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    int rc = posix_spawn(&pid_, ffmpeg.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[0]);
    if (rc != 0) {
      ::close(fds[1]);
      pid_ = -1;
      return "cannot start ffmpeg: " + std::string(std::strerror(rc));
    }
    fd_ = fds[1];
    return {};
  }
  std::string write(const UC* video, const UC* dac) {
    std::uint32_t argb[kScreenBytes];
    frameToArgb(video, dac, argb);
    for (int i = 0; i < kScreenBytes; ++i) {
      rgb_[3 * i] = UC(argb[i] >> 16);
      rgb_[3 * i + 1] = UC(argb[i] >> 8);
      rgb_[3 * i + 2] = UC(argb[i]);
    }
    size_t done = 0;
    while (done < sizeof rgb_) {
      ssize_t n = ::write(fd_, rgb_ + done, sizeof rgb_ - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return "ffmpeg stopped reading the video (" + path_ + ")";
      done += size_t(n);
    }
    return {};
  }
  std::string finish() {
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::remove(tmp_.c_str());
      return "ffmpeg failed to write " + path_;
    }
    if (std::rename(tmp_.c_str(), path_.c_str()) != 0) {
      std::remove(tmp_.c_str());
      return path_ + ": " + std::strerror(errno);
    }
    tmp_.clear();
    return {};
  }
  ~VideoPipe() {
    if (fd_ >= 0) ::close(fd_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    if (!tmp_.empty()) std::remove(tmp_.c_str());
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string path_, tmp_;
  UC rgb_[kScreenBytes * 3];
};

class CaptureSink : public pc::Sink {
 public:
  CaptureSink(const CaptureOptions& o, std::FILE* trace, VideoPipe* video, PngFrames* png)
      : o_(o), trace_(trace), video_(video), png_(png) {}

  void modeSet(int mode) override {
    if (mode == 0x13) keysNow_ = press(0);
  }

  void frame(const pc::Frame& f) override {
    if (trace_) writeTraceLine(f);
    bool selected = f.number >= o_.firstFrame && f.number <= o_.lastFrame &&
                    (f.number - o_.firstFrame) % o_.every == 0;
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

  // The screen checksum is taken again only when the screen changed.
  void writeTraceLine(const pc::Frame& f) {
    if (!haveLast_ || std::memcmp(last_, f.video, kScreenBytes) != 0) {
      std::memcpy(last_, f.video, kScreenBytes);
      lastCrc_ = crc32(f.video, kScreenBytes);
      haveLast_ = true;
    }
    std::fprintf(trace_, "%llu\t%lld\t%08x\t%08x\t%u\t%d\n", static_cast<unsigned long long>(f.number),
                 static_cast<long long>(f.time / pc::kTicksPerUs), lastCrc_, crc32(f.dac, kPaletteBytes),
                 f.dacWrites, keysNow_);
  }

  const CaptureOptions& o_;
  std::FILE* trace_;
  VideoPipe* video_;
  PngFrames* png_;
  int keysNow_ = 0;
  std::uint64_t frames_ = 0;
  bool haveLast_ = false;
  std::uint32_t lastCrc_ = 0;
  UC last_[kScreenBytes];
};

std::string preparePngDir(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) {
    if (::mkdir(dir.c_str(), 0777) != 0) return dir + ": " + std::strerror(errno);
  } else if (!S_ISDIR(st.st_mode)) {
    return dir + ": not a directory";
  }
  if (::access(dir.c_str(), W_OK) != 0) return dir + ": " + std::strerror(errno);
  return {};
}

}  // namespace

// The encoding costs far more than the emulation, hence the workers. The
// queue is bounded so memory stays small. Frames with the pixels of the frame
// queued before them (a palette rotation over a still picture, a fade) share
// its screen: their jobs wait for the compression made by the job of the
// screen's first frame and write it with their own palette.
struct PngFrames::Pool {
  Pool(std::string dir, int threads) : dir_(std::move(dir)) {
    int n = threads;
    if (n <= 0) {
      cpu_set_t cpus;
      n = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
    }
    n = std::clamp(n, 1, 8);  // the PC itself needs little of a core
    slots_.resize(size_t(2 * n));
    for (auto& slot : slots_) free_.push_back(&slot);
    for (int i = 0; i < n; ++i) workers_.emplace_back([this] { work(); });
  }
  ~Pool() { finish(); }

  // Queues a frame; reports an error of an earlier job, if any.
  std::string add(std::uint64_t number, const UC* video, const UC* dac) {
    Job* j;
    {
      std::unique_lock lock(m_);
      spaceFree_.wait(lock, [this] { return !free_.empty(); });
      if (!error_.empty()) return error_;
      if (done_) return "a PNG frame given after the end of the run";
      j = free_.back();
      free_.pop_back();
    }
    j->number = number;
    std::memcpy(j->dac, dac, sizeof j->dac);
    j->first = !latest_ || std::memcmp(latest_->video, video, sizeof latest_->video) != 0;
    if (j->first) {
      latest_ = std::make_shared<Screen>();
      std::memcpy(latest_->video, video, sizeof latest_->video);
      ++compressions_;
    }
    j->screen = latest_;
    {
      std::lock_guard lock(m_);
      jobs_.push_back(j);
    }
    jobReady_.notify_one();
    return {};
  }

  std::uint64_t compressions() const { return compressions_; }

  // Waits for every queued frame; reports the first error.
  std::string finish() {
    {
      std::lock_guard lock(m_);
      done_ = true;
    }
    jobReady_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
    return error_;
  }

 private:
  // A screen and its compressed pixels, shared by the frames that show it.
  struct Screen {
    Screen() {}  // leaves video to its maker, who fills it at once
    UC video[kScreenBytes];
    std::promise<PngPixels> compressed;  // by the job of its first frame
    std::shared_future<PngPixels> pixels = compressed.get_future().share();
  };
  struct Job {
    std::uint64_t number;
    UC dac[kPaletteBytes];
    std::shared_ptr<Screen> screen;
    bool first;  // the first frame of its screen: compresses it
  };

  void work() {
    PngCompressor compressor;
    for (;;) {
      std::unique_lock lock(m_);
      jobReady_.wait(lock, [this] { return done_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      Job* job = jobs_.front();
      jobs_.pop_front();
      bool failed = !error_.empty();
      lock.unlock();
      // Jobs are taken in order, so the first frame of this screen has been
      // taken already and its compression will be ready. After an error the
      // run is ending: write no more, but leave no job waiting.
      Screen& screen = *job->screen;
      if (job->first)
        screen.compressed.set_value(failed ? PngPixels{} : compressor.compress(screen.video, 320, 200));
      std::string err;
      if (!failed) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(job->number));
        err = writeIndexedPng(dir_ + name, screen.pixels.get(), job->dac);
      }
      job->screen.reset();
      lock.lock();
      if (error_.empty()) error_ = err;
      free_.push_back(job);
      spaceFree_.notify_one();
    }
  }

  std::string dir_;
  std::mutex m_;
  std::condition_variable jobReady_, spaceFree_;
  std::vector<Job> slots_;
  std::vector<Job*> free_;
  std::deque<Job*> jobs_;
  std::vector<std::thread> workers_;
  bool done_ = false;
  std::string error_;
  // The adding thread's own: the screen of the last frame queued.
  std::shared_ptr<Screen> latest_;
  std::uint64_t compressions_ = 0;
};

PngFrames::PngFrames(std::string dir, int threads)
    : pool_(std::make_unique<Pool>(std::move(dir), threads)) {}
PngFrames::~PngFrames() = default;
std::string PngFrames::add(std::uint64_t number, const UC* video, const UC* dac) {
  return pool_->add(number, video, dac);
}
std::string PngFrames::finish() { return pool_->finish(); }
std::uint64_t PngFrames::screensCompressed() const { return pool_->compressions(); }

std::string usage() {
  return "usage: vgademo-capture [--keys F,F,...] [--png DIR] [--frames A:B] [--every N]\n"
         "                       [--trace FILE] [--video FILE] [--max-frames N]";
}

std::optional<CaptureOptions> parseCaptureOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
  CaptureOptions o;
  bool keysGiven = false, maxGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--keys") {
      if (!value(v)) return std::nullopt;
      keysGiven = true;
      size_t start = 0;
      while (!v.empty() && start <= v.size()) {
        size_t comma = v.find(',', start);
        if (comma == std::string::npos) comma = v.size();
        std::uint64_t n;
        if (!parseNumber(v.substr(start, comma - start), n)) {
          error = "--keys takes frame numbers separated by commas, not '" + v + "'";
          return std::nullopt;
        }
        ++o.keys[n];
        start = comma + 1;
      }
    } else if (a == "--png") {
      if (!value(o.pngDir)) return std::nullopt;
      if (o.pngDir.empty()) { error = "--png needs a directory"; return std::nullopt; }
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      auto colon = v.find(':');
      if (colon == std::string::npos || !parseNumber(v.substr(0, colon), o.firstFrame) ||
          !parseNumber(v.substr(colon + 1), o.lastFrame) || o.lastFrame < o.firstFrame) {
        error = "--frames takes A:B with A <= B, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--every") {
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, o.every) || o.every == 0) {
        error = "--every takes a whole number of at least 1, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--trace") {
      if (!value(o.trace)) return std::nullopt;
      if (o.trace.empty()) { error = "--trace needs a file name"; return std::nullopt; }
    } else if (a == "--video") {
      if (!value(o.video)) return std::nullopt;
      if (o.video.empty()) { error = "--video needs a file name"; return std::nullopt; }
    } else if (a == "--max-frames") {
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, o.maxFrames) || o.maxFrames == 0) {
        error = "--max-frames takes a whole number of at least 1, not '" + v + "'";
        return std::nullopt;
      }
      maxGiven = true;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  if (!keysGiven)
    for (auto f : kDefaultKeys) ++o.keys[f];
  if (!maxGiven) o.maxFrames = kDefaultMaxFrames;
  return o;
}

CaptureResult runCapture(const CaptureOptions& o) {
  CaptureResult r;
  if (!o.pngDir.empty()) {
    r.error = preparePngDir(o.pngDir);
    if (!r.error.empty()) return r;
  }
  std::unique_ptr<AtomicFile> traceFile;
  std::FILE* trace = nullptr;
  if (o.trace == "-") {
    trace = stdout;
  } else if (!o.trace.empty()) {
    traceFile = std::make_unique<AtomicFile>(o.trace);
    r.error = traceFile->open();
    if (!r.error.empty()) return r;
    trace = traceFile->get();
  }
  if (trace) std::fputs("frame\ttime_us\tscreen_crc32\tdac_crc32\tdac_writes\tkeys\n", trace);
  std::unique_ptr<VideoPipe> video;
  if (!o.video.empty()) {
    video = std::make_unique<VideoPipe>();
    r.error = video->start(o.video, o.every);
    if (!r.error.empty()) return r;
  }

  std::unique_ptr<PngFrames> png;
  if (!o.pngDir.empty()) png = std::make_unique<PngFrames>(o.pngDir);
  auto sink = std::make_unique<CaptureSink>(o, trace, video.get(), png.get());
  auto t0 = std::chrono::steady_clock::now();
  pc::boot(pc::Clock::Virtual, sink.get());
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
  r.frames = sink->frames();
  pc::boot(pc::Clock::Virtual);  // the sink goes away

  if (r.error.empty() && video) r.error = video->finish();
  if (traceFile) {
    if (r.error.empty()) r.error = traceFile->commit();
    else traceFile->discard();
  } else if (trace && std::fflush(trace) != 0) {
    r.error = std::string("standard output: ") + std::strerror(errno);
  }
  return r;
}

}  // namespace host
