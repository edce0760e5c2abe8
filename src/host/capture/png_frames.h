// The PNG frames of a run, DIR/frame-NNNNNN.png, compressed on worker
// threads while the PC runs on.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <vgademo/types.h>

namespace host {

// Writes DIR/frame-NNNNNN.png for each frame it is given. A frame with the
// same pixels as the one given before it shares that frame's compressed
// pixels: only its palette is its own.
class PngFrames {
 public:
  // Starts a worker; throws std::system_error when it cannot, as
  // std::thread does. Tests put one here that fails.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  // `threads` 0: one per processor the process may run on, at most 8. When
  // fewer can be started, it runs with those; with none, add() writes each
  // frame on the caller's thread.
  explicit PngFrames(std::string dir, int threads = 0, ThreadStarter start = {});
  ~PngFrames();  // waits for the queued frames

  // Queues frame `number` (kScreenBytes screen bytes and kPaletteBytes DAC
  // components, both copied); reports an error of an earlier frame, if any.
  std::string add(std::uint64_t number, const UC* video, const UC* dac);
  // Waits for every queued frame; reports the first error.
  std::string finish();
  // How many of the frames added had pixels of their own to compress. On
  // the thread that adds them.
  std::uint64_t screensCompressed() const;
  int workers() const;  // the worker threads that could be started

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

// Makes DIR if it does not exist; an error unless it is a writable directory.
std::string preparePngDir(const std::string& dir);

}  // namespace host
