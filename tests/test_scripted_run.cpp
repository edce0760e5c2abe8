// The scripted run: keys on a schedule, the trace, the frame limit and its
// stop hook, the summary line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/scripted_run.h"
#include "pc/front_end.h"

namespace {

struct Text : host::TraceOut {
  std::string all;
  void text(const char* p, std::size_t n) override { all.append(p, n); }
};

// What a program on the PC sees after the mode switch and after each
// frame's hand-over.
struct Seen {
  std::uint64_t frame;
  int keysWaiting;
};
std::vector<Seen> seen;

void look() {
  seen.push_back({pc::frames(), pc::keysWaiting()});
  for (int k = pc::keysWaiting(); k > 0; --k) pc::getch();
}

// Mode 13h, then ten frames, looking at the keyboard buffer after each
// hand-over and reading what is there.
void watchingProgram() {
  pc::int10(0x13);
  look();
  for (int i = 0; i < 10; ++i) {
    pc::waitPort(0x3DA, 8, 0);
    pc::waitPort(0x3DA, 8, 8);  // the retrace starts: a frame was handed over
    look();
  }
  pc::int10(0x03);
}

// The keys column of each trace line after the header.
std::vector<int> keysColumn(const std::string& trace) {
  std::vector<int> keys;
  std::size_t at = trace.find('\n') + 1;
  for (int guard = 0; at < trace.size() && guard < 1000; ++guard) {
    std::size_t end = trace.find('\n', at);
    std::size_t tab = trace.rfind('\t', end) + 1;
    keys.push_back(std::stoi(trace.substr(tab, end - tab)));
    at = end + 1;
  }
  return keys;
}

class Counting : public host::ScriptedRun {
 public:
  using ScriptedRun::ScriptedRun;
  std::vector<std::uint64_t> taken;
  int stops = 0;

 private:
  void take(const pc::Frame& f, int) override { taken.push_back(f.number); }
  // Returns to the program, as a hook without exceptions may.
  void stop() override { ++stops; }
};

TEST(ScriptedRun, KeyForFrameNEntersAtFrameNMinus1sHandOver) {
  Text trace;
  Counting run({{0, 1}, {3, 2}, {4, 1}}, UINT64_MAX, &trace);
  seen.clear();
  pc::boot(pc::Clock::Virtual, &run);
  watchingProgram();
  pc::boot(pc::Clock::Virtual);
  // seen[0] is right after the mode switch, seen[i] right after frame i-1.
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(seen[0].keysWaiting, 1);  // frame 0's key came with mode 13h
  EXPECT_EQ(seen[1].keysWaiting, 0);
  EXPECT_EQ(seen[3].keysWaiting, 2);  // after frame 2: frame 3's keys
  EXPECT_EQ(seen[4].keysWaiting, 1);
  EXPECT_EQ(seen[5].keysWaiting, 0);
  std::vector<int> keys = keysColumn(trace.all);
  ASSERT_GE(keys.size(), 6u);
  EXPECT_EQ(std::vector<int>(keys.begin(), keys.begin() + 6), (std::vector<int>{1, 0, 0, 2, 1, 0}));
  EXPECT_EQ(trace.all.rfind(host::kTraceHeader, 0), 0u);
  EXPECT_EQ(run.stops, 0);
  EXPECT_FALSE(run.stopped());
  EXPECT_EQ(run.frames(), run.taken.size());
}

TEST(ScriptedRun, FrameLimitCallsTheStopHookOnceAndTheRunIsOverWithoutExceptions) {
  Text trace;
  Counting run({{5, 1}, {6, 1}}, 5, &trace);
  seen.clear();
  pc::boot(pc::Clock::Virtual, &run);
  watchingProgram();  // no exception: the hook returned and the program went on
  pc::boot(pc::Clock::Virtual);
  EXPECT_EQ(run.stops, 1);
  EXPECT_TRUE(run.stopped());
  EXPECT_EQ(run.frames(), 6u);
  EXPECT_EQ(run.taken, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(keysColumn(trace.all).size(), 6u);  // frames 0..5, nothing after the limit
  // The program went on after the limit, but the keys for frames 6 and 7
  // were never pressed.
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen.back().frame, 10u);
  EXPECT_EQ(seen[5].keysWaiting, 1);  // frame 5's key, before the limit
  EXPECT_EQ(seen[6].keysWaiting, 0);
  EXPECT_EQ(seen[7].keysWaiting, 0);
}

// The PC's input side as a test sees it: each action with the frames
// handed over when it came; every make enters the buffer.
struct Recorder : host::InputTarget {
  std::vector<std::pair<std::uint64_t, std::string>> log;
  bool keyMake(int scan, bool) override {
    log.push_back({pc::frames(), "make " + std::to_string(scan)});
    return true;
  }
  void keyBreak(int scan, bool) override { log.push_back({pc::frames(), "break " + std::to_string(scan)}); }
  void mouseMoveTo(int x, int y) override {
    log.push_back({pc::frames(), "move " + std::to_string(x) + "," + std::to_string(y)});
  }
  void mouseButtons(unsigned b) override { log.push_back({pc::frames(), "buttons " + std::to_string(b)}); }
  void jumpTime(std::int64_t t) override { log.push_back({pc::frames(), "jump " + std::to_string(t)}); }
};

TEST(ScriptedRun, InputEventsForFrameNComeAfterItsKeysAndCountInItsKeysColumn) {
  std::string error;
  auto script = host::parseInputScript(
      "vgademo-input 1 program t toolkit 1\n0 down a\n3 press Ctrl+c\n3 move 5 6\n3 buttons left\n9 up a\n", error);
  ASSERT_TRUE(script) << error;
  Text trace;
  Counting run({{3, 1}}, 11, &trace);
  run.inputAt = host::expandInput(script->events);
  Recorder pcIn;
  run.input = &pcIn;
  seen.clear();
  pc::boot(pc::Clock::Virtual, &run);
  watchingProgram();
  pc::boot(pc::Clock::Virtual);
  using Log = std::vector<std::pair<std::uint64_t, std::string>>;
  // Frame n's come when n frames have been handed over (frame 0's with the
  // mode switch); frame 10 is past the run's last frame (9) and never comes.
  EXPECT_EQ(pcIn.log, (Log{{0, "make 30"}, {3, "make 29"}, {3, "make 46"}, {3, "move 5,6"}, {3, "buttons 1"},
                           {4, "break 46"}, {4, "break 29"}, {9, "break 30"}}));
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[3].keysWaiting, 1);  // --keys' space; the recorder's makes are not the PC's
  std::vector<int> keys = keysColumn(trace.all);
  ASSERT_GE(keys.size(), 5u);
  EXPECT_EQ(std::vector<int>(keys.begin(), keys.begin() + 5), (std::vector<int>{1, 0, 0, 3, 0}));
}

TEST(ScriptedRun, ScheduledKeysEnterTheBufferUntilItIsFull) {
  pc::boot(pc::Clock::Virtual);
  host::KeySchedule keys{{2, 3}, {5, 20}};
  EXPECT_EQ(host::pressScheduledKeys(keys, 1), 0);
  EXPECT_EQ(host::pressScheduledKeys(keys, 2), 3);
  EXPECT_EQ(host::pressScheduledKeys(keys, 5), pc::kKeyBufferSize - 3);  // the BIOS loses the rest
  EXPECT_EQ(pc::keysWaiting(), pc::kKeyBufferSize);
}

TEST(ScriptedRun, SummaryLine) {
  EXPECT_EQ(host::summaryLine(2633, 37.568, 0.5, false),
            "2633 frames, 37.568 PC seconds, 0.500 host seconds, 75x real time\n");
  EXPECT_EQ(host::summaryLine(5, 0.0713, 0, true),
            "5 frames, 0.071 PC seconds, 0.000 host seconds, 0x real time (stopped at --max-frames)\n");
}

}  // namespace
