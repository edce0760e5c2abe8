#include "host/capture/video_pipe.h"

#include <sched.h>
#include <signal.h>

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/capture/capture_signals.h"
#include "host/present/present.h"

extern char** environ;

namespace host {

std::string findOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  const char* p = path ? path : "/usr/bin:/bin";
  while (true) {
    const char* end = std::strchr(p, ':');
    // An empty entry means the current directory: "/usr/bin::/bin" gives lengths 8, 0 and 4, and
    // the middle one tries ./name.
    size_t len = end ? size_t(end - p) : std::strlen(p);
    char full[4096];
    int n = len ? std::snprintf(full, sizeof full, "%.*s/%s", int(len), p, name)
                : std::snprintf(full, sizeof full, "./%s", name);
    // snprintf returns the length it needed, so a path that did not fit is skipped rather than
    // tried cut short.
    if (n > 0 && size_t(n) < sizeof full && ::access(full, X_OK) == 0) return full;
    if (!end) return {};
    p = end + 1;
  }
}

std::string videoRate(std::uint64_t every) {
  // 25.175 MHz / 359200 dots per frame = 125875/1796 frames per second.
  std::uint64_t num = 125875, den = 1796;
  every = std::max<std::uint64_t>(every, 1);
  std::uint64_t g = std::gcd(num, every);
  num /= g;
  every /= g;
  // ffmpeg's rates are fractions of 32-bit ints; a longer gap between frames
  // than the largest denominator allows shows each frame for that long.
  constexpr std::uint64_t kMaxDen = 2147483647;
  den = every > kMaxDen / den ? kMaxDen : den * every;
  return std::to_string(num) + "/" + std::to_string(den);
}

int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

std::vector<std::string> videoEncoderArgs(bool lossless, int threads) {
  // One encoding thread per core this process may use: x264 counts the
  // machine's cores, and on two of fifteen its many threads are slower.
  std::string n = std::to_string(std::clamp(threads, 1, 64));
  // A sample aspect of 5:6 makes either size show as 4:3.
  if (lossless) return {"-vf", "setsar=5/6", "-c:v", "libx264rgb", "-qp", "0", "-preset", "ultrafast", "-threads", n};
  // Each pixel a 2x2 block, so that 4:2:0 chroma (one sample per 2x2) is
  // the pixel's own; x264's fastest preset, with a quality that keeps
  // the picture closer to the frames than the default preset at 4x did
  // (docs/performance.md has the measurements).
  return {"-vf",  "scale=iw*2:ih*2:flags=neighbor,setsar=5/6", "-c:v", "libx264", "-preset", "ultrafast", "-tune", "psnr",
          "-crf", "17", "-threads", n, "-pix_fmt", "yuv420p"};
}

std::string VideoPipe::start(const std::string& path, std::uint64_t every, bool lossless) {
  std::string ffmpeg = findOnPath("ffmpeg");
  if (ffmpeg.empty()) return "--video needs ffmpeg, which is not installed (not found on PATH)";
  file_ = std::make_unique<AtomicFile>(path);  // ffmpeg writes its temporary file
  // Made here first, so that a place that cannot take the file fails now.
  if (std::string err = file_->create(); !err.empty()) return err;
  int fds[2];
  if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
  std::string rate = videoRate(every);
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel",   "error", "-y",   "-f",
                                   "rawvideo", "-pix_fmt", "rgb24", "-video_size", "320x200", "-framerate",
                                   rate, "-i", "-"};
  for (std::string& a : videoEncoderArgs(lossless, usableCores())) args.push_back(std::move(a));
  args.push_back(file_->tempPath());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  // Its messages go to a file in memory, so that a failure can be told in
  // its own words, with the final name in place of the temporary one.
  messages_ = ::memfd_create("ffmpeg-messages", MFD_CLOEXEC);
  if (messages_ >= 0) posix_spawn_file_actions_adddup2(&fa, messages_, 2);
  int rc = posix_spawn(&pid_, ffmpeg.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    pid_ = -1;
    return "cannot start ffmpeg: " + std::string(std::strerror(rc));
  }
  CaptureSignals::noteChild(pid_);
  fd_ = fds[1];
  return {};
}

namespace {

void sleepMs(long ms) {
  timespec t = {ms / 1000, (ms % 1000) * 1000000};
  ::nanosleep(&t, nullptr);
}

}  // namespace

bool VideoPipe::reaped(int options) {
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, options);
  if (r != pid_) return false;
  status_ = status;
  pid_ = -1;
  CaptureSignals::noteChild(0);
  return true;
}

void VideoPipe::wait(long graceMs) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // ffmpeg ends once its input does; one that takes longer than the grace
  // (or, with none, outlasts a signal to the capture) is asked to stop, then
  // made to.
  for (long waited = 0; pid_ > 0 && (graceMs < 0 || waited < graceMs); waited += 10) {
    if (reaped(WNOHANG)) return;
    if (CaptureSignals::caught()) break;
    sleepMs(10);
  }
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 100; ++i) {  // a second
    if (reaped(WNOHANG)) return;
    sleepMs(10);
  }
  ::kill(pid_, SIGKILL);
  while (pid_ > 0 && !reaped(0) && errno == EINTR) {
  }
  pid_ = -1;
  CaptureSignals::noteChild(0);
}

std::string VideoPipe::failure() const {
  std::string how;
  if (WIFEXITED(status_)) how = "exit status " + std::to_string(WEXITSTATUS(status_));
  else if (WIFSIGNALED(status_)) how = "killed by signal " + std::to_string(WTERMSIG(status_));
  std::string said;
  if (messages_ >= 0) {
    // Its last line, as far as it fits in a line of ours.
    char buf[4096];
    off_t end = ::lseek(messages_, 0, SEEK_END);
    off_t from = end > off_t(sizeof buf) ? end - off_t(sizeof buf) : 0;
    ssize_t n = end > 0 ? ::pread(messages_, buf, std::size_t(end - from), from) : 0;
    std::string text(buf, n > 0 ? std::size_t(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    said = text.substr(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
    const std::string& tmp = file_->tempPath();
    for (auto at = said.find(tmp); !tmp.empty() && at != std::string::npos; at = said.find(tmp, at))
      said.replace(at, tmp.size(), file_->path()), at += file_->path().size();
  }
  return "ffmpeg failed to write " + file_->path() + " (" + how + ")" + (said.empty() ? "" : ": " + said);
}

std::string VideoPipe::write(const UC* video, const UC* dac) {
  std::uint32_t argb[kScreenBytes];
  frameToArgb(video, dac, argb);
  for (int i = 0; i < kScreenBytes; ++i) {
    rgb_[3 * i] = UC(argb[i] >> 16);
    rgb_[3 * i + 1] = UC(argb[i] >> 8);
    rgb_[3 * i + 2] = UC(argb[i]);
  }
  // A signal to the capture cuts the write short: ffmpeg may never read on.
  std::string err;
  for (std::size_t done = 0; done < sizeof rgb_ && err.empty();) {
    // (A signal after part of a write ends it short, not with EINTR.)
    if (CaptureSignals::caught()) break;
    ssize_t n = ::write(fd_, rgb_ + done, sizeof rgb_ - done);
    if (n > 0) done += std::size_t(n);
    else if (n < 0 && errno == EINTR && !CaptureSignals::caught()) continue;
    else err = std::strerror(n < 0 ? errno : EIO);
  }
  if (err.empty()) return {};
  if (CaptureSignals::caught()) return CaptureSignals::describe(CaptureSignals::caught());
  // Most often ffmpeg has ended: it could not write the file (a place it may
  // not write, a full disk) and says why.
  wait(5000);
  file_->discard();
  if (!WIFEXITED(status_) || WEXITSTATUS(status_) != 0) return failure();
  return "ffmpeg stopped reading the video (" + file_->path() + "): " + err;
}

std::string VideoPipe::finish() {
  wait(-1);
  if (!WIFEXITED(status_) || WEXITSTATUS(status_) != 0) {
    file_->discard();
    return failure();
  }
  return file_->commit();
}

void VideoPipe::abandon() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (file_) file_->discard();
}

VideoPipe::~VideoPipe() {
  // A pipe not finished (a failed or stopped run): ffmpeg is given no time
  // to finish a file that is not kept.
  if (pid_ > 0) wait(0);
  if (fd_ >= 0) ::close(fd_);
  if (messages_ >= 0) ::close(messages_);
  // file_ goes with its temporary file unless it was committed.
}

}  // namespace host
