// The shared runner: the front end's sink behind the script, the keys a
// front end enters counted in the trace as the scheduled ones are, the
// trace of a session's first frames, the frame limit, the stop, the
// teardown.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/common/runner.h"
#include "pc/front_end.h"

namespace {

struct Text : host::TraceOut {
  std::string all;
  void text(const char* p, std::size_t n) override { all.append(p, n); }
};

// A sink as a person's front end has one: at frames 2 and 5 a key is typed
// (two at frame 5); at frame `stopAt` the person closes the window.
struct TypingSink : pc::Sink {
  std::vector<std::uint64_t> frames;
  std::uint64_t stopAt = UINT64_MAX;
  void frame(const pc::Frame& f) override {
    frames.push_back(f.number);
    if (f.number == stopAt) throw host::Stop{"closed"};
    if (f.number == 2) host::enterKey('a');
    if (f.number == 5) host::enterKey('b'), host::enterKey('c');
  }
};

struct TypingFrontEnd : host::FrontEnd {
  TypingSink s;
  pc::Sink& sink() override { return s; }
};

void program() {
  pc::int10(0x13);
  for (int i = 0; i < 20; ++i) {
    pc::waitPort(0x3DA, 8, 0);
    pc::waitPort(0x3DA, 8, 8);
    while (pc::kbhit()) pc::getch();
  }
  pc::int10(0x03);
}

// The last field of each trace line after the header: the keys counted.
std::vector<int> keysPerLine(const std::string& trace) {
  std::vector<int> keys;
  std::istringstream in(trace);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) keys.push_back(std::stoi(line.substr(line.rfind('\t') + 1)));
  return keys;
}

TEST(Runner, CountsTypedAndScheduledKeysInTheNextFramesLineAndTracesTheFirstFrames) {
  char name[] = "/some/where/typing";
  char* argv[] = {name, nullptr};
  host::Runner runner(1, argv, "fallback");
  EXPECT_EQ(runner.name(), "typing");
  Text text;
  runner.keys({{3, 1}});
  runner.trace(&text, 8);
  runner.stallSeconds(0);
  TypingFrontEnd fe;
  host::RunResult r = runner.run(program, fe);
  EXPECT_FALSE(r.hitLimit);
  EXPECT_FALSE(r.wasStopped);
  EXPECT_EQ(r.frames, fe.s.frames.size());
  // Frame 3: the key typed at frame 2 and the scheduled one; frame 6: two.
  EXPECT_EQ(keysPerLine(text.all), (std::vector<int>{0, 0, 0, 2, 0, 0, 2, 0}));
  EXPECT_EQ(pc::frames(), 0u) << "the PC is booted afresh, without the sink";
}

TEST(Runner, EndsAtTheFrameLimitOrAStopFromTheSink) {
  host::Runner runner(0, nullptr, "limited");
  EXPECT_EQ(runner.name(), "limited");
  runner.stallSeconds(0);
  {
    runner.maxFrames(4);
    TypingFrontEnd fe;
    host::RunResult r = runner.run(program, fe);
    EXPECT_TRUE(r.hitLimit);
    EXPECT_EQ(r.frames, 4u);
    EXPECT_EQ(fe.s.frames, (std::vector<std::uint64_t>{0, 1, 2, 3}));
  }
  {
    runner.maxFrames(0);
    TypingFrontEnd fe;
    fe.s.stopAt = 6;
    host::RunResult r = runner.run(program, fe);
    EXPECT_TRUE(r.wasStopped);
    EXPECT_EQ(r.stopped, "closed");
    EXPECT_FALSE(r.hitLimit);
    EXPECT_EQ(fe.s.frames.back(), 6u);
  }
}

}  // namespace
