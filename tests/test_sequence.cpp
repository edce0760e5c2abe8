// The whole program from start-up to text mode on the virtual PC, with the
// capture tool's default keys: its trace is pinned. When a change is meant
// to alter what the demo shows, run scripts/update_golden.sh and review the
// diff of tests/golden/default_run.tsv.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/capture/capture.h"

namespace {

std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

TEST(Sequence, DefaultRunMatchesThePinnedTrace) {
  auto golden = lines(VGADEMO_SOURCE_DIR "/tests/golden/default_run.tsv");
  ASSERT_GT(golden.size(), 2u) << "missing golden file";
  char path[] = "/tmp/vgademo-trace-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::filesystem::current_path(VGADEMO_SOURCE_DIR "/assets");
  std::string error;
  auto options = host::parseCaptureOptions({"--trace", path}, error);
  ASSERT_TRUE(options) << error;
  host::CaptureResult r = host::runCapture(*options);
  auto trace = lines(path);
  std::remove(path);
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(r.hitMaxFrames) << "the default run must end by itself";

  EXPECT_EQ(golden[0], "frames\t" + std::to_string(r.frames));
  ASSERT_EQ(trace.size(), r.frames + 1);
  EXPECT_EQ(golden[1], trace[0]);
  for (size_t i = 2; i < golden.size(); ++i) {
    auto frame = std::stoull(golden[i].substr(0, golden[i].find('\t')));
    ASSERT_LT(frame + 1, trace.size());
    EXPECT_EQ(trace[frame + 1], golden[i]) << "frame " << frame;
  }
}
