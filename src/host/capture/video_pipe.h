// The selected frames as a video: raw RGB on a pipe to ffmpeg, which is
// found on PATH and started with an argument vector, never through a shell,
// so the file name is only ever a file name.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vgademo/types.h>
#include "host/capture/atomic_file.h"

namespace host {

class VideoPipe {
 public:
  VideoPipe() = default;
  ~VideoPipe();  // a pipe not finished is closed, ffmpeg ended and its file removed
  VideoPipe(const VideoPipe&) = delete;
  VideoPipe& operator=(const VideoPipe&) = delete;

  // Starts ffmpeg writing `path` at 70.086 fps divided by `every`: H.264
  // at 640x400, each PC pixel a 2x2 block, or with `lossless` RGB H.264 at
  // 320x200 that decodes to the frames' exact colours. Returns an empty
  // string, else what went wrong.
  std::string start(const std::string& path, std::uint64_t every, bool lossless = false);
  // One frame: kScreenBytes palette indices through the DAC (kPaletteBytes).
  std::string write(const UC* video, const UC* dac);
  // Ends the stream, waits for ffmpeg and puts the file in place. A signal
  // to the capture while it waits ends ffmpeg (SIGTERM, and SIGKILL a
  // second later).
  std::string finish();

 private:
  // Closes the stream and waits `graceMs` for ffmpeg to end (< 0: until a
  // signal to the capture), then ends it as finish() says.
  void wait(long graceMs);
  bool reaped(int options);
  std::string failure() const;  // what ffmpeg's status and last words say

  pid_t pid_ = -1;
  int status_ = 0;
  int fd_ = -1;
  int messages_ = -1;  // ffmpeg's standard error
  std::unique_ptr<AtomicFile> file_;
  UC rgb_[kScreenBytes * 3];
};

// The frame rate of a video of every `every`-th frame, as ffmpeg takes it:
// a fraction in lowest terms whose parts fit in 32 bits.
std::string videoRate(std::uint64_t every);

// The encoder's arguments after ffmpeg's input: the scaling, the codec and
// its settings, `threads` encoding threads.
std::vector<std::string> videoEncoderArgs(bool lossless, int threads);

// The cores this process may run on (its affinity), at least 1.
int usableCores();

// The first executable `name` in the directories of PATH; empty if none.
std::string findOnPath(const char* name);

}  // namespace host
