#include "host/capture/video_pipe.h"

#include <signal.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/common/present.h"

extern char** environ;

namespace host {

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

std::string VideoPipe::start(const std::string& path, std::uint64_t every) {
  std::string ffmpeg = findOnPath("ffmpeg");
  if (ffmpeg.empty()) return "--video needs ffmpeg, which is not installed (not found on PATH)";
  file_ = std::make_unique<AtomicFile>(path);  // ffmpeg writes its temporary file
  // Made here first, so that a place that cannot take the file fails now.
  if (std::string err = file_->create(); !err.empty()) return err;
  int fds[2];
  if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
  // Each pixel becomes 4x4, and a sample aspect of 5:6 makes the 1280x800
  // show as 4:3.
  std::string rate = videoRate(every);
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
      "rgb24", "-video_size", "320x200", "-framerate", rate, "-i", "-", "-vf",
      "scale=iw*4:ih*4:flags=neighbor,setsar=5/6", "-pix_fmt", "yuv420p", file_->tempPath()};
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

std::string VideoPipe::write(const UC* video, const UC* dac) {
  std::uint32_t argb[kScreenBytes];
  frameToArgb(video, dac, argb);
  for (int i = 0; i < kScreenBytes; ++i) {
    rgb_[3 * i] = UC(argb[i] >> 16);
    rgb_[3 * i + 1] = UC(argb[i] >> 8);
    rgb_[3 * i + 2] = UC(argb[i]);
  }
  if (!writeAll(fd_, rgb_, sizeof rgb_).empty()) return "ffmpeg stopped reading the video (" + file_->path() + ")";
  return {};
}

std::string VideoPipe::finish() {
  ::close(fd_);
  fd_ = -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    file_->discard();
    return "ffmpeg failed to write " + file_->path();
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
  if (fd_ >= 0) ::close(fd_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  // file_ goes with its temporary file unless it was committed.
}

}  // namespace host
