// A sink for tests on the virtual PC: records every frame, presses scripted
// keys at frame starts (as the capture tool does) and can end the run.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "host/common/crc32.h"
#include "pc/pc.h"

namespace testing_support {

struct RecordedFrame {
  std::uint64_t number;
  pc::Ticks time;
  std::uint32_t dacWrites;
  std::array<UC, kPaletteBytes> dac;
  std::uint32_t screenCrc;
};

// Thrown by the recorder to end a run early; catch it around the code run.
struct StopRun {};

class Recorder : public pc::Sink {
 public:
  std::vector<RecordedFrame> frames;
  std::vector<int> modes;                  // every mode the BIOS was asked for
  std::map<std::uint64_t, int> keysAt;     // frame number -> keys entering at its start
  std::uint64_t stopAt = UINT64_MAX;       // throw StopRun once this frame is handed over
  bool keepScreens = false;
  std::vector<std::vector<UC>> screens;    // with keepScreens, one per frame
  std::function<void(const pc::Frame&)> onFrame;

  // Keys for frame n enter the buffer just after frame n-1 is handed over
  // (frame 0: when mode 13h is entered).
  void modeSet(int mode) override {
    modes.push_back(mode);
    if (mode == 0x13) press(0);
  }
  void frame(const pc::Frame& f) override {
    RecordedFrame r{f.number, f.time, f.dacWrites, {}, host::crc32(f.video, kScreenBytes)};
    std::copy(f.dac, f.dac + kPaletteBytes, r.dac.begin());
    frames.push_back(r);
    if (keepScreens) screens.emplace_back(f.video, f.video + kScreenBytes);
    if (onFrame) onFrame(f);
    if (f.number >= stopAt) throw StopRun{};
    press(f.number + 1);
  }

 private:
  void press(std::uint64_t n) {
    auto it = keysAt.find(n);
    if (it != keysAt.end())
      for (int i = 0; i < it->second; ++i) pc::pushKey(' ');
  }
};

}  // namespace testing_support
