// A live session's record and its replay: input stamped by the frame a
// script would give it at, PC time's jumps observed in real time (on a
// scripted host clock whose program runs late) and given back in virtual
// time at the same points, so that the replay reads the same times and
// shows the same frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/script/input_script.h"
#include "host/script/record.h"
#include "host/common/runner.h"
#include "pc/front_end.h"

namespace {

constexpr std::int64_t kMs = 1000000;

// A host clock that moves only by the program's "work" and by sleeps, each
// sleep waking at its deadline.
struct ScriptedHost : pc::HostTime {
  std::int64_t t = 7 * kMs;
  std::int64_t now() override { return t; }
  std::int64_t sleepUntil(std::int64_t until) override {
    if (until > t) t = until;
    return t;
  }
};

ScriptedHost* working = nullptr;  // the live run's host; null in the replay
void work(std::int64_t ns) {
  if (working) working->t += ns;
}

// What the program read, the same in a replay as live.
std::vector<std::string> seen;
void note(const char* what, std::int64_t v) { seen.push_back(std::string(what) + " " + std::to_string(v)); }

// Start-up work, a late frame in text mode, then mode 13h with late frames,
// the tick, the PIT and the keys it is given.
void program() {
  work(30 * kMs);  // before the first access: the boot's jump
  pc::inp(0x3DA);
  note("start", pc::now());
  pc::waitPort(0x3DA, 8, 8);
  work(25 * kMs);  // a text-mode retrace passes unseen
  pc::waitPort(0x3DA, 8, 0);
  pc::waitPort(0x3DA, 8, 8);
  note("text", pc::now());
  pc::int10(0x13);
  for (int i = 0; i < 30; ++i) {
    pc::waitPort(0x3DA, 8, 0);
    pc::waitPort(0x3DA, 8, 8);
    if (i % 9 == 4) work(40 * kMs);  // drawing that took three frames
    pc::outp(0x43, 0);               // the PIT's count, latched
    int lo = pc::inp(0x40), hi = pc::inp(0x40);
    note("pit", lo | hi << 8);
    note("tick", pc::peekb(0x40, 0x6C));
    while (pc::kbhit()) note("key", pc::getch());
    note("port60", pc::inp(0x60));
  }
  pc::int10(0x03);
}

// A person's input at the hand-over of frames and at the mode switch.
struct LiveSink : pc::Sink {
  std::vector<std::pair<std::uint64_t, pc::Ticks>> frames;
  void modeSet(int mode) override {
    if (mode == 0x13) host::liveInput().mouseMoveTo(40, 50);
  }
  void frame(const pc::Frame& f) override {
    frames.emplace_back(f.number, f.time);
    if (f.number == 3) host::liveInput().keyMake(0x1E, false);  // a
    if (f.number == 4) host::liveInput().keyBreak(0x1E, false);
    if (f.number == 12) host::liveInput().keyMake(0x48, true);  // Up
    if (f.number == 13) host::liveInput().keyBreak(0x48, true);
    if (f.number == 20) host::liveInput().mouseButtons(1);
    if (f.number == 22) host::liveInput().keyMake(0x4B, true), host::liveInput().keyMake(0x2A, false);
    if (f.number == 24) host::liveInput().releaseKeys();  // the focus went
  }
};

struct Live : host::FrontEnd {
  LiveSink s;
  ScriptedHost host;
  pc::Sink& sink() override { return s; }
  pc::HostTime* clock() override { return &host; }
};

struct Replay : host::FrontEnd {
  struct Frames : pc::Sink {
    std::vector<std::pair<std::uint64_t, pc::Ticks>> frames;
    void frame(const pc::Frame& f) override { frames.emplace_back(f.number, f.time); }
  } quiet;
  pc::Sink& sink() override { return quiet; }
};

std::vector<std::string> linesWith(const std::string& text, const std::string& what) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    if (line.find(what) != std::string::npos) out.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

TEST(Record, JumpsAndInputReplayedGiveTheLiveSessionsTimesAndFrames) {
  std::string record;
  Live live;
  working = &live.host;
  seen.clear();
  host::Runner liveRun(0, nullptr, "hello");
  liveRun.stallSeconds(0);
  liveRun.record([&](const std::string& t) { record += t; });
  liveRun.run(program, live);
  working = nullptr;
  std::vector<std::string> liveSeen = seen;
  EXPECT_EQ(std::count(liveSeen.begin(), liveSeen.end(), "key 97"), 1);  // a
  EXPECT_EQ(std::count(liveSeen.begin(), liveSeen.end(), "key 72"), 1);  // Up, after its 0

  // The stamps: the mode switch's input at frame 0, frame k's hand-over at k+1.
  EXPECT_EQ(linesWith(record, "move"), (std::vector<std::string>{"0 move 40 50"}));
  EXPECT_EQ(linesWith(record, "down"),
            (std::vector<std::string>{"4 down a", "13 down Up", "23 down Left", "23 down LeftShift"}));
  // A release of every key: ups in the PC's order, plain keys first.
  EXPECT_EQ(linesWith(record, " up "),
            (std::vector<std::string>{"5 up a", "14 up Up", "25 up LeftShift", "25 up Left"}));
  EXPECT_EQ(linesWith(record, "buttons"), (std::vector<std::string>{"21 buttons left"}));
  // The jumps at their three kinds of point.
  std::vector<std::string> jumps = linesWith(record, "jump");
  ASSERT_GE(jumps.size(), 3u) << record;
  EXPECT_NE(jumps[0].find(" boot"), std::string::npos) << jumps[0];
  EXPECT_NE(jumps[1].find(" retrace "), std::string::npos) << jumps[1];
  EXPECT_EQ(jumps[2].find("retrace"), std::string::npos) << jumps[2];
  EXPECT_EQ(linesWith(record, "check").size(), live.s.frames.size());

  std::string error;
  auto script = host::parseInputScript(record, error);
  ASSERT_TRUE(script) << error << "\n" << record;
  EXPECT_EQ(script->program, "hello");

  Replay replay;
  seen.clear();
  host::Runner again(0, nullptr, "hello");
  again.stallSeconds(0);
  again.input(host::expandInput(script->events));
  again.jumps(host::jumpsOf(script->events));
  again.checks(host::checksOf(script->events));
  host::RunResult r = again.run(program, replay);
  EXPECT_EQ(seen, liveSeen);
  EXPECT_EQ(replay.quiet.frames, live.s.frames);
  EXPECT_FALSE(r.diverged);
  EXPECT_EQ(r.checked, live.s.frames.size());

  // Without the jumps the replay reads other times: they are what matters.
  seen.clear();
  host::Runner noJumps(0, nullptr, "hello");
  noJumps.stallSeconds(0);
  noJumps.input(host::expandInput(script->events));
  Replay plain;
  noJumps.run(program, plain);
  EXPECT_NE(seen, liveSeen);
}

// A jump applies only at its own point, in the record's order: one whose
// point never comes holds back those after it.
TEST(Record, JumpReplayAppliesEachJumpAtItsPointOnly) {
  using E = host::InputEvent;
  std::vector<E> jumps = {
      {.frame = 0, .kind = E::Jump, .ticks = 11, .jumpAt = E::AtBoot},
      {.frame = 0, .kind = E::Jump, .ticks = 22, .jumpAt = E::AtRetrace, .retrace = 3},
      {.frame = 5, .kind = E::Jump, .ticks = 33},
  };
  host::JumpReplay r(jumps);
  auto at = [](pc::TimeJump::Point p, std::uint64_t retrace, std::uint64_t frame, bool shown) {
    pc::TimeJump j;
    j.point = p;
    j.retrace = retrace;
    j.frame = frame;
    j.handsOverFrame = shown;
    return j;
  };
  EXPECT_EQ(r.jumpAt(at(pc::TimeJump::Retrace, 3, 0, false)), 0);  // the boot's comes first
  EXPECT_EQ(r.jumpAt(at(pc::TimeJump::Boot, 0, 0, false)), 11);
  EXPECT_EQ(r.jumpAt(at(pc::TimeJump::Retrace, 2, 0, false)), 0);
  EXPECT_EQ(r.jumpAt(at(pc::TimeJump::Retrace, 3, 0, false)), 22);
  EXPECT_EQ(r.jumpAt(at(pc::TimeJump::Retrace, 9, 5, false)), 0);  // frame 5's point hands over frame 5
  EXPECT_EQ(r.jumpAt(at(pc::TimeJump::Retrace, 9, 4, true)), 0);
  EXPECT_EQ(r.jumpAt(at(pc::TimeJump::Retrace, 10, 5, true)), 33);
  EXPECT_EQ(r.jumpAt(at(pc::TimeJump::Retrace, 11, 6, true)), 0);
  EXPECT_EQ(r.applied(), 3u);
}

// Characters a front end still enters straight into the BIOS buffer are
// recorded as the presses that give the same words, and replayed so.
struct CharSink : pc::Sink {
  void frame(const pc::Frame& f) override {
    if (f.number == 2) host::enterKey('A');
    if (f.number == 3) host::enterKey(3);  // Ctrl+C
    if (f.number == 4) host::enterKey(' ');
  }
};
struct Chars : host::FrontEnd {
  CharSink s;
  pc::Sink& sink() override { return s; }
};
void reader() {
  pc::int10(0x13);
  for (int i = 0; i < 10; ++i) {
    pc::waitPort(0x3DA, 8, 0);
    pc::waitPort(0x3DA, 8, 8);
    while (pc::bioskey(1)) note("word", pc::bioskey(0));
  }
  pc::int10(0x03);
}

TEST(Record, CharactersEnteredAsTheOldPathAreRecordedAsTheirKeys) {
  std::string record;
  Chars live;
  seen.clear();
  host::Runner run(0, nullptr, "hello");
  run.stallSeconds(0);
  run.record([&](const std::string& t) { record += t; });
  run.run(reader, live);
  std::vector<std::string> liveSeen = seen;
  EXPECT_EQ(liveSeen, (std::vector<std::string>{"word 7745", "word 11779", "word 14624"}));  // 1E41h, 2E03h, 3920h
  EXPECT_EQ(linesWith(record, "press"),
            (std::vector<std::string>{"3 press Shift+a", "4 press Ctrl+c", "5 press Space"}));

  std::string error;
  auto script = host::parseInputScript(record, error);
  ASSERT_TRUE(script) << error;
  seen.clear();
  Replay replay;
  host::Runner again(0, nullptr, "hello");
  again.stallSeconds(0);
  again.input(host::expandInput(script->events));
  again.run(reader, replay);
  EXPECT_EQ(seen, liveSeen);
}

}  // namespace
