// The shell's reset: a second run of the demo in one process, after pc::boot,
// plays exactly as the first, whatever the first left behind.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <tuple>
#include <vector>

#include <vgademo/glib.h>
#include <vgademo/palette.h>
#include "pc/front_end.h"
#include "shell/null.h"
#include "support/recorder.h"
#include <vgademo/hanout.h>

namespace {

using testing_support::Recorder;
using Trace = std::vector<std::tuple<std::uint64_t, pc::Ticks, std::uint32_t, std::uint32_t, std::array<UC, kPaletteBytes>>>;

// The whole demo on the virtual PC with the capture tool's default keys.
Trace runDemo() {
  Recorder rec;
  rec.keysAt = host::defaultKeySchedule();
  rec.stopAt = 20000;  // a run that never ends fails instead of hanging
  pc::boot(pc::Clock::Virtual, &rec);
  shell::main();
  pc::boot(pc::Clock::Virtual);  // the recorder goes away
  Trace t;
  for (auto& f : rec.frames) t.emplace_back(f.number, f.time, f.dacWrites, f.screenCrc, f.dac);
  return t;
}

TEST(ShellReset, TwoRunsInOneProcessGiveIdenticalTraces) {
  std::filesystem::current_path(VGADEMO_SOURCE_DIR "/assets");
  const Trace first = runDemo();
  ASSERT_GT(first.size(), 1000u);
  // Besides what the run itself changed (the plasma palette turned in
  // place, the sine table, the scratch palettes), a program may have left
  // any of the toolkit's public state set.
  _BkColor = 1;
  _MCFlag = 1;
  _x = 17;
  _y = 9;
  PAL_BMASK = 30;
  PAL_EMASK = 40;
  _TmpPlt[5] = 63;
  _Palette[700] = 63;
  _Init0x13();  // a buffer still held
  const Trace second = runDemo();
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "frame " << i;
}

}  // namespace
