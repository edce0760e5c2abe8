// The GIF key's save: the record so far handed to the capture tool in a
// process of its own, the name held without replacing a file, the
// temporary record gone afterwards, one line either way. The tool here is
// a small script standing in for NAME-capture, so that what it is given
// can be seen; tests/window_test.sh and tests/record_test.sh run the real one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "host/posix/last_gif.h"
#include "support/files.h"

namespace fs = std::filesystem;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::namesIn;

namespace {

// The save from inside `dir` as the current directory, with TMPDIR at
// `tmp`; the lines it told, once it is done.
struct Save {
  TempDir dir{"lastgif"}, tmp{"lastgif-tmp"};
  std::vector<std::string> lines;

  std::string tool(const std::string& body) {
    std::string path = tmp.file("tool");
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  void run(const std::string& toolPath, std::uint64_t last, const std::string& record, double seconds = 2) {
    std::string was = fs::current_path().string();
    fs::current_path(dir.path());
    setenv("TMPDIR", tmp.path().c_str(), 1);
    std::mutex m;
    {
      host::LastGif gif("prog", toolPath, seconds, [&](const std::string& line) {
        std::lock_guard lock(m);
        lines.push_back(line);
      });
      gif.save(last, record);
    }  // awaits the save
    unsetenv("TMPDIR");
    fs::current_path(was);
  }
};

}  // namespace

TEST(LastGif, TheToolGetsTheRecordAndTheLastSecondsFrames) {
  Save s;
  // Args: --input TMP --frames A:B --gif FILE; the record's copy as the "GIF".
  std::string tool = s.tool("[ \"$1 $3 $5\" = '--input --frames --gif' ] || exit 9\n"
                            "echo \"$4\" > \"$6\".frames && cat \"$2\" > \"$6\"");
  s.run(tool, 1000, "the record so far\n");
  ASSERT_EQ(s.lines, std::vector<std::string>{"prog: GIF prog-1000.gif (frames 861-1000)\n"});
  EXPECT_EQ(readText(s.dir.file("prog-1000.gif")), "the record so far\n");
  EXPECT_EQ(readText(s.dir.file("prog-1000.gif.frames")), "861:1000\n");  // 2 s: 140 frames
  EXPECT_EQ(namesIn(s.tmp.path()), std::vector<std::string>{"tool"}) << "the temporary record stays";
}

TEST(LastGif, AShortSessionStartsAtFrameZeroAndATakenNameIsKept) {
  Save s;
  std::ofstream(s.dir.file("prog-50.gif")) << "mine";
  std::string tool = s.tool("echo \"$4\" > \"$6\"");
  s.run(tool, 50, "r\n", 10);
  ASSERT_EQ(s.lines, std::vector<std::string>{"prog: GIF prog-50-2.gif (frames 0-50)\n"});
  EXPECT_EQ(readText(s.dir.file("prog-50.gif")), "mine");
  EXPECT_EQ(readText(s.dir.file("prog-50-2.gif")), "0:50\n");
}

TEST(LastGif, AFailedReplayIsToldWithItsReasonAndLeavesNoFile) {
  struct Case {
    const char* body;  // empty: no tool at all
    const char* line;
  } cases[] = {
      {"echo 'prog-capture: summary' >&2; echo 'TMP: the replay diverged at frame 12' >&2; exit 4",
       "prog: no GIF: TMP: the replay diverged at frame 12\n"},
      {"exit 1", "prog: no GIF: TOOL failed\n"},
      {"", "prog: no GIF: TOOL: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    Save s;
    std::string tool = *c.body ? s.tool(c.body) : s.tmp.file("no-such-tool");
    s.run(tool, 7, "r\n");
    std::string want = c.line;
    if (auto at = want.find("TOOL"); at != std::string::npos) want.replace(at, 4, tool);
    ASSERT_EQ(s.lines.size(), 1u) << c.body;
    EXPECT_EQ(s.lines[0], want) << c.body;
    EXPECT_TRUE(namesIn(s.dir.path()).empty()) << c.body << ": the name's empty file stays";
    EXPECT_EQ(namesIn(s.tmp.path()), *c.body ? std::vector<std::string>{"tool"} : std::vector<std::string>{})
        << c.body << ": the temporary record stays";
  }
}

TEST(LastGif, TheLastSecondsAreCountedAtTheRefreshRate) {
  EXPECT_EQ(host::firstFrameOfLast(10, 1000), 1000u + 1 - 701);  // 700.86 frames
  EXPECT_EQ(host::firstFrameOfLast(10, 100), 0u);
  EXPECT_EQ(host::firstFrameOfLast(1, 69), 0u);  // exactly 70 frames: 0..69
}
