// The selected frames as a video: raw RGB on a pipe to ffmpeg, which is
// found on PATH and started with an argument vector, never through a shell,
// so the file name is only ever a file name.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include <vgademo/types.h>
#include "host/capture/atomic_file.h"

namespace host {

class VideoPipe {
 public:
  VideoPipe() = default;
  ~VideoPipe();  // a pipe not finished is closed and its file removed
  VideoPipe(const VideoPipe&) = delete;
  VideoPipe& operator=(const VideoPipe&) = delete;

  // Starts ffmpeg writing `path` at 70.086 fps divided by `every`. Returns
  // an empty string, else what went wrong.
  std::string start(const std::string& path, std::uint64_t every);
  // One frame: kScreenBytes palette indices through the DAC (kPaletteBytes).
  std::string write(const UC* video, const UC* dac);
  // Ends the stream, waits for ffmpeg and puts the file in place.
  std::string finish();
  // The run is abandoned (from the watchdog): ffmpeg is ended and its
  // temporary file removed.
  void abandon();

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::unique_ptr<AtomicFile> file_;
  UC rgb_[kScreenBytes * 3];
};

// The frame rate of a video of every `every`-th frame, as ffmpeg takes it:
// a fraction in lowest terms whose parts fit in 32 bits.
std::string videoRate(std::uint64_t every);

// The first executable `name` in the directories of PATH; empty if none.
std::string findOnPath(const char* name);

}  // namespace host
