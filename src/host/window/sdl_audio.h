// The PC speaker as a square wave on the host's sound device.
#pragma once
#include <SDL.h>

#include <atomic>

namespace host {

class Speaker {
 public:
  Speaker() = default;
  ~Speaker() { close(); }
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Opens the default sound device. Without one the speaker stays silent:
  // the demo does not depend on it, so that is no error.
  void open();
  void close();
  bool isOpen() const { return device_ != 0; }
  void setFrequency(unsigned hz) { hz_.store(hz, std::memory_order_relaxed); }

  // The samples of the tone, continuing the wave's phase: public so that it
  // can be measured and tested without a sound device.
  void fill(float* out, int count);
  int sampleRate() const { return rate_; }

 private:
  static void callback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 48000;
  std::atomic<unsigned> hz_{0};
  double phase_ = 0;  // position in the current period, 0..1
};

}  // namespace host
