// The whole program from start-up to text mode on the virtual PC, with the
// capture tool's default keys, against the pinned run in tests/golden/:
//
// - default_run.tsv is the trace of that run (every frame: time, screen and
//   DAC checksums, DAC writes, keys), and every row must be equal;
// - default_run/ holds the pictures of checkpoint frames (every 100th frame,
//   where scenes and fades begin and end, the key frames, the last frame),
//   which give the expected pixels a checksum cannot give. Each must agree
//   with its row of the trace.
//
// On a difference the test names the first differing frame and writes, in
// build/<preset>/golden-diff/, that frame as captured now, and for the first
// checkpoint at or after it whose picture differs: the expected picture, the
// actual one and a diff (the wrong pixels in magenta over a dimmed grey
// copy of the actual frame).
//
// When a change is meant to alter what the demo shows, run
// scripts/update_golden.sh and review the diff of tests/golden/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/png_writer.h"
#include "host/script/crc32.h"
#include "shell/null.h"
#include "support/files.h"
#include "support/png_read.h"

namespace fs = std::filesystem;
using testing_support::Decoded;
using testing_support::TempDir;

namespace {

const fs::path kGolden = VGADEMO_SOURCE_DIR "/tests/golden";
const fs::path kDiffDir = fs::weakly_canonical(VGADEMO_BIN_DIR "/../golden-diff");
const char* const kFields[] = {"frame", "time_us", "screen_crc32", "dac_crc32", "dac_writes", "keys"};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> out;
  std::istringstream in(row);
  for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
  return out;
}

std::string frameName(std::uint64_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(n));
  return name;
}

// The checkpoint frames that have a picture, in order.
std::vector<std::uint64_t> checkpoints() {
  std::vector<std::uint64_t> out;
  for (auto& e : fs::directory_iterator(kGolden / "default_run")) {
    std::string name = e.path().filename().string();
    if (name.starts_with("frame-") && name.ends_with(".png")) out.push_back(std::stoull(name.substr(6)));
  }
  std::sort(out.begin(), out.end());
  return out;
}

host::CaptureResult capture(const std::vector<std::string>& args) {
  fs::current_path(VGADEMO_SOURCE_DIR "/assets");
  std::string error;
  auto options = host::parseCaptureOptions(args, error);
  if (!options) {
    host::CaptureResult r;
    r.error = error;
    return r;
  }
  return host::runCapture(*options, shell::main);
}

// The wrong pixels in magenta over the actual frame in grey at a third of
// its brightness.
std::vector<UC> diffPicture(const Decoded& expected, const Decoded& actual, std::vector<UC>& dac6,
                            std::size_t& wrong) {
  std::vector<UC> out(kScreenBytes);
  dac6.assign(kPaletteBytes, 0);
  for (int i = 0; i < 255; ++i) dac6[size_t(3 * i)] = dac6[size_t(3 * i + 1)] = dac6[size_t(3 * i + 2)] = UC(i * 63 / 254);
  dac6[3 * 255] = 63;
  dac6[3 * 255 + 2] = 63;
  wrong = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const UC* c = &actual.palette[3 * std::size_t(actual.pixels[i])];
    bool same = expected.pixels[i] == actual.pixels[i] &&
                std::equal(c, c + 3, &expected.palette[3 * std::size_t(expected.pixels[i])]);
    wrong += !same;
    out[i] = same ? UC((c[0] * 3 + c[1] * 6 + c[2]) / 10 / 3) : UC(255);
  }
  return out;
}

std::string writePicture(const std::string& name, const Decoded& d) {
  std::vector<UC> dac6 = testing_support::narrowed(d.palette);
  std::string path = (kDiffDir / name).string();
  std::string err = host::writeIndexedPng(path, d.pixels.data(), kScreenW, kScreenH, dac6.data());
  return err.empty() ? "  " + path + "\n" : "  (" + err + ")\n";
}

// What is known of the first differing frame: its row of each trace, and
// the pictures written for it and for the first differing checkpoint.
std::string explain(std::uint64_t frame, const std::vector<std::uint64_t>& marks) {
  std::error_code ignored;
  fs::remove_all(kDiffDir, ignored);
  fs::create_directories(kDiffDir, ignored);
  auto after = std::lower_bound(marks.begin(), marks.end(), frame);
  std::uint64_t last = after == marks.end() ? frame : marks.back();
  TempDir dir("vgademo-golden");
  host::CaptureResult r = capture({"--png", dir.file("png"), "--frames", std::to_string(frame) + ":" + std::to_string(last)});
  if (!r.error.empty()) return "the pictures could not be captured: " + r.error + "\n";

  std::string out = "Pictures in " + kDiffDir.string() + ":\n";
  Decoded first = testing_support::decode(dir.file("png/" + frameName(frame)));
  if (first.error.empty())
    out += writePicture("frame-" + std::to_string(frame) + "-actual.png", first);
  else
    out += "  frame " + std::to_string(frame) + " was not captured (the run ended before it)\n";
  for (auto it = after; it != marks.end(); ++it) {
    Decoded expected = testing_support::decode(kGolden / "default_run" / frameName(*it));
    Decoded actual = testing_support::decode(dir.file("png/" + frameName(*it)));
    if (!actual.error.empty()) {
      out += "  checkpoint " + std::to_string(*it) + " was not reached by the run\n";
      break;
    }
    if (expected.error.empty() && expected.pixels == actual.pixels && expected.palette == actual.palette) continue;
    if (!expected.error.empty()) return out + "  " + expected.error + "\n";
    if (expected.pixels.size() != actual.pixels.size() || expected.palette.size() != actual.palette.size())
      return out + "  the pinned picture of frame " + std::to_string(*it) + " is not a 320x200 frame\n";
    std::string n = std::to_string(*it);
    std::vector<UC> dac6;
    std::size_t wrong = 0;
    std::vector<UC> diff = diffPicture(expected, actual, dac6, wrong);
    std::string path = (kDiffDir / ("frame-" + n + "-diff.png")).string();
    std::string err = host::writeIndexedPng(path, diff.data(), kScreenW, kScreenH, dac6.data());
    std::size_t indices = 0, entries = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) indices += expected.pixels[i] != actual.pixels[i];
    for (std::size_t i = 0; i < actual.palette.size(); i += 3)
      entries += !std::equal(&actual.palette[i], &actual.palette[i] + 3, &expected.palette[i]);
    return out + "First checkpoint picture that differs: frame " + n + ", " + std::to_string(wrong) + " of " +
           std::to_string(kScreenBytes) + " pixels show another colour (" + std::to_string(indices) +
           " another palette index; " + std::to_string(entries) + " of 256 palette entries differ)\n" + writePicture("frame-" + n + "-expected.png", expected) +
           writePicture("frame-" + n + "-actual.png", actual) + (err.empty() ? "  " + path + "\n" : "  (" + err + ")\n");
  }
  return out + "No checkpoint picture at or after frame " + std::to_string(frame) +
         " differs (pixels and palette); only the trace does.\n";
}

}  // namespace

TEST(Sequence, DefaultRunMatchesThePinnedTraceRowForRow) {
  std::vector<std::string> golden = lines(testing_support::readText((kGolden / "default_run.tsv").string()));
  std::vector<std::uint64_t> marks = checkpoints();
  ASSERT_GT(golden.size(), 2u) << "missing golden trace";
  std::cout << "Compared: all " << golden.size() << " rows of tests/golden/default_run.tsv (the header and every "
            << "frame's time, screen and DAC CRC-32, DAC writes and keys) with the trace of the default run now; "
            << marks.size() << " checkpoint pictures in tests/golden/default_run/ give the expected pixels "
            << "on a difference.\n";
  TempDir dir("vgademo-trace");
  host::CaptureResult r = capture({"--trace", dir.file("t.tsv")});
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(r.hitMaxFrames) << "the default run must end by itself";
  std::vector<std::string> trace = lines(testing_support::readText(dir.file("t.tsv")));
  ASSERT_EQ(trace.size(), r.frames + 1);
  ASSERT_EQ(trace[0], golden[0]) << "trace header";

  std::size_t row = 1;
  while (row < golden.size() && row < trace.size() && golden[row] == trace[row]) ++row;
  if (row == golden.size() && row == trace.size()) return;

  std::uint64_t frame = row - 1;
  std::ostringstream what;
  what << "Every row of tests/golden/default_run.tsv compared with the run's trace.\n";
  what << "First differing frame: " << frame << "\n";
  if (row >= trace.size()) {
    what << "  the run ended after " << r.frames << " frames; the pinned run has " << golden.size() - 1 << "\n";
  } else if (row >= golden.size()) {
    what << "  the run goes on past the pinned run's " << golden.size() - 1 << " frames\n";
  } else {
    std::vector<std::string> want = fields(golden[row]), got = fields(trace[row]);
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
      std::string w = i < want.size() ? want[i] : "-", g = i < got.size() ? got[i] : "-";
      if (w != g) what << "  " << kFields[i] << ": expected " << w << ", actual " << g << "\n";
    }
  }
  what << explain(frame, marks);
  ADD_FAILURE() << what.str();
}

// The pictures are the expected frames only if they are what the pinned
// trace says about their frames.
TEST(Sequence, CheckpointPicturesAgreeWithThePinnedTrace) {
  std::vector<std::string> golden = lines(testing_support::readText((kGolden / "default_run.tsv").string()));
  std::vector<std::uint64_t> marks = checkpoints();
  ASSERT_GE(marks.size(), 27u) << "every 100th frame at least";
  for (std::uint64_t n : marks) {
    SCOPED_TRACE("frame " + std::to_string(n));
    ASSERT_LT(n + 1, golden.size());
    std::vector<std::string> row = fields(golden[n + 1]);
    ASSERT_EQ(row.size(), 6u);
    Decoded d = testing_support::decode(kGolden / "default_run" / frameName(n));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.pixels.size(), std::size_t(kScreenBytes));
    ASSERT_EQ(d.palette.size(), std::size_t(kPaletteBytes));
    std::vector<UC> dac6 = testing_support::narrowed(d.palette);
    char crc[2][9];
    std::snprintf(crc[0], sizeof crc[0], "%08x", host::crc32(d.pixels.data(), d.pixels.size()));
    std::snprintf(crc[1], sizeof crc[1], "%08x", host::crc32(dac6.data(), dac6.size()));
    EXPECT_EQ(crc[0], row[2]) << "screen";
    EXPECT_EQ(crc[1], row[3]) << "DAC";
  }
}
