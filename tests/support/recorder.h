// A sink for tests on the virtual PC: the scripted run of the capture tool
// (keys at frame starts, a frame limit) that also records every frame.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/script/crc32.h"
#include "host/script/scripted_run.h"
#include "pc/front_end.h"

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

// keysAt: frame number -> keys entering at its start; stopAt: StopRun is
// thrown once this frame is handed over (see host::ScriptedRun).
class Recorder : public host::ScriptedRun {
 public:
  std::vector<RecordedFrame> frames;
  std::vector<int> modes;                  // every mode the BIOS was asked for
  bool keepScreens = false;
  std::vector<std::vector<UC>> screens;    // with keepScreens, one per frame
  std::function<void(const pc::Frame&)> onFrame;

  void modeSet(int mode) override {
    modes.push_back(mode);
    ScriptedRun::modeSet(mode);
  }

 private:
  void take(const pc::Frame& f, int /*keys*/) override {
    RecordedFrame r{f.number, f.time, f.dacWrites, {}, host::crc32(f.video, kScreenBytes)};
    std::copy(f.dac, f.dac + kPaletteBytes, r.dac.begin());
    frames.push_back(r);
    if (keepScreens) screens.emplace_back(f.video, f.video + kScreenBytes);
    if (onFrame) onFrame(f);
  }
  void stop() override { throw StopRun{}; }
};

}  // namespace testing_support
