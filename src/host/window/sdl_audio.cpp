#include "host/window/sdl_audio.h"

#include "host/window/quiet_stderr.h"

namespace host {
namespace {

// The speaker's cone is either pushed out or not; a quarter of full scale
// keeps that hard edge from being painful on headphones.
constexpr float kLevel = 0.25f;

}  // namespace

void Speaker::open() {
  if (device_ != 0) return;
  QuietStderr quiet;  // libasound lists every failed probe on stderr
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want = {}, have = {};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 11 ms: a tone starts and stops within a frame
  want.callback = callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  rate_ = have.freq;
  SDL_PauseAudioDevice(device_, 0);
}

void Speaker::close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

void Speaker::fill(float* out, int count) {
  unsigned hz = hz_.load(std::memory_order_relaxed);
  // Above half the sample rate the wave cannot be drawn; the speaker's
  // cone could not follow it either.
  if (hz == 0 || hz >= unsigned(rate_ / 2)) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    return;
  }
  double step = double(hz) / rate_;
  for (int i = 0; i < count; ++i) {
    out[i] = phase_ < 0.5 ? kLevel : -kLevel;
    phase_ += step;
    if (phase_ >= 1) phase_ -= 1;
  }
}

void Speaker::callback(void* self, Uint8* stream, int len) {
  static_cast<Speaker*>(self)->fill(reinterpret_cast<float*>(stream), len / int(sizeof(float)));
}

}  // namespace host
