#include "host/capture/png_frames.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <system_error>
#include <mutex>
#include <thread>
#include <vector>

#include "host/capture/png_writer.h"

namespace host {

// The encoding costs far more than the emulation, hence the workers. The
// queue is bounded so memory stays small. Frames with the pixels of the frame
// queued before them (a palette rotation over a still picture, a fade) share
// its screen: their jobs wait for the compression made by the job of the
// screen's first frame and write it with their own palette.
struct PngFrames::Pool {
  Pool(std::string dir, int threads, const ThreadStarter& start) : dir_(std::move(dir)) {
    int n = threads;
    if (n <= 0) {
      cpu_set_t cpus;
      n = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
    }
    n = std::clamp(n, 1, 8);  // the PC itself needs little of a core
    slots_.resize(size_t(2 * n));
    for (auto& slot : slots_) free_.push_back(&slot);
    // A machine short of memory or threads may give fewer workers than
    // asked for; with none, the adding thread writes each frame itself.
    for (int i = 0; i < n; ++i) {
      try {
        workers_.push_back(start ? start([this] { work(); }) : std::thread([this] { work(); }));
      } catch (const std::system_error&) {
        break;
      }
    }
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
    if (workers_.empty()) {
      if (!inline_) inline_ = std::make_unique<PngCompressor>();
      runNext(*inline_);
      std::lock_guard lock(m_);
      return error_;
    }
    jobReady_.notify_one();
    return {};
  }

  int workers() const { return int(workers_.size()); }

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
      {
        std::unique_lock lock(m_);
        jobReady_.wait(lock, [this] { return done_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
      }
      runNext(compressor);
    }
  }

  // Takes the first queued job and writes its frame.
  void runNext(PngCompressor& compressor) {
    {
      std::unique_lock lock(m_);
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
        screen.compressed.set_value(failed ? PngPixels{} : compressor.compress(screen.video, kScreenW, kScreenH));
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
  std::unique_ptr<PngCompressor> inline_;  // without workers
  bool done_ = false;
  std::string error_;
  // The adding thread's own: the screen of the last frame queued.
  std::shared_ptr<Screen> latest_;
  std::uint64_t compressions_ = 0;
};

PngFrames::PngFrames(std::string dir, int threads, ThreadStarter start)
    : pool_(std::make_unique<Pool>(std::move(dir), threads, start)) {}
int PngFrames::workers() const { return pool_->workers(); }
PngFrames::~PngFrames() = default;
std::string PngFrames::add(std::uint64_t number, const UC* video, const UC* dac) {
  return pool_->add(number, video, dac);
}
std::string PngFrames::finish() { return pool_->finish(); }
std::uint64_t PngFrames::screensCompressed() const { return pool_->compressions(); }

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

}  // namespace host
