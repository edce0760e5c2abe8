// PNG output read back with libpng: the writer, the frame pool with its
// shared compressed pixels, and the capture tool's frames against its trace.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <system_error>
#include <thread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/png_frames.h"
#include "host/capture/png_writer.h"
#include "host/common/png_file.h"
#include "host/script/crc32.h"
#include "shell/null.h"
#include "support/files.h"
#include "support/png_read.h"

namespace fs = std::filesystem;
using testing_support::decode;
using testing_support::Decoded;
using testing_support::TempDir;
using testing_support::namesIn;
using testing_support::widened;

namespace {

// Checks a written frame: 8-bit indexed, the given pixels, the DAC as palette.
void expectFrame(const fs::path& file, const std::vector<UC>& pixels, int width, const UC* dac6) {
  SCOPED_TRACE(file.string());
  Decoded d = decode(file);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.width, png_uint_32(width));
  EXPECT_EQ(d.height, png_uint_32(pixels.size() / size_t(width)));
  EXPECT_EQ(d.bitDepth, 8);
  EXPECT_EQ(d.colorType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(d.pixels, pixels);
  EXPECT_EQ(d.palette, widened(dac6));
}

std::string frameName(std::uint64_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(n));
  return name;
}

struct Screen {
  std::vector<UC> video = std::vector<UC>(kScreenBytes);
  std::vector<UC> dac = std::vector<UC>(kPaletteBytes);
};

// Noise on some rows and bands elsewhere, so the compressed pixels are of
// ordinary size; different seeds differ in every row.
Screen screen(unsigned seed) {
  Screen s;
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < s.video.size(); ++i) s.video[i] = (i / kScreenW) % 4 == 0 ? UC(rng()) : UC(i / kScreenW + seed);
  for (UC& c : s.dac) c = UC(rng() % 64);
  return s;
}

}  // namespace

TEST(PngWriter, DecodesToThePixelsAndTheWidenedDac) {
  TempDir dir;
  // Every 6-bit value appears in the DAC (7 is prime to 64).
  std::vector<UC> dac(kPaletteBytes);
  for (int i = 0; i < kPaletteBytes; ++i) dac[i] = UC(i * 7 % 64);
  struct Size {
    int width, height;
  };
  for (Size s : {Size{kScreenW, kScreenH}, Size{1, 1}, Size{7, 3}, Size{1000, 2}, Size{1, 300}}) {
    std::vector<UC> pixels(std::size_t(s.width) * std::size_t(s.height));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = UC(i * 37 + i / std::size_t(s.width));
    fs::path file = dir.path() / ("p" + std::to_string(s.width) + "x" + std::to_string(s.height) + ".png");
    ASSERT_EQ(host::writeIndexedPng(file, pixels.data(), s.width, s.height, dac.data()), "");
    expectFrame(file, pixels, s.width, dac.data());
  }
  for (auto& name : namesIn(dir.path())) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

// The page's picture has no compressor: its rows go in stored deflate
// blocks. libpng reads it back as the capture's own: one block (a frame,
// 64200 bytes of rows), the rows across a block's end (1000x200 is three
// blocks, the second ending inside a row), a block end exactly at the last
// byte (256x255 is 65535 bytes: an empty final block follows), and the smallest. The
// noise makes an Adler-32 that wraps many times over.
TEST(PngStored, DecodesToThePixelsAndTheWidenedDacAcrossBlocks) {
  TempDir dir;
  Screen s = screen(5);
  struct Size {
    int width, height;
  };
  for (Size z : {Size{kScreenW, kScreenH}, Size{1000, 200}, Size{256, 255}, Size{1, 1}}) {
    std::vector<UC> pixels(std::size_t(z.width) * std::size_t(z.height));
    std::mt19937 rng(unsigned(z.width));
    for (UC& p : pixels) p = UC(rng());
    if (z.width == kScreenW) pixels = s.video;
    std::vector<UC> file = host::storedIndexedPng(pixels.data(), z.width, z.height, s.dac.data());
    fs::path path = dir.path() / ("s" + std::to_string(z.width) + ".png");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    expectFrame(path, pixels, z.width, s.dac.data());
  }
  for (int w : {0, -1, 16385}) EXPECT_TRUE(host::storedIndexedPng(s.video.data(), w, 1, s.dac.data()).empty()) << w;
}

TEST(PngWriter, SharedCompressedPixelsTakeEachFilesOwnPalette) {
  TempDir dir;
  Screen a = screen(1), b = screen(2);
  host::PngCompressor compressor;
  host::PngPixels pixels = compressor.compress(a.video.data(), kScreenW, kScreenH);
  ASSERT_FALSE(pixels.idat.empty());
  ASSERT_EQ(host::writeIndexedPng(dir.path() / "a.png", pixels, a.dac.data()), "");
  ASSERT_EQ(host::writeIndexedPng(dir.path() / "b.png", pixels, b.dac.data()), "");
  // The same compressor goes on to the next image.
  host::PngPixels next = compressor.compress(b.video.data(), kScreenW, kScreenH);
  ASSERT_EQ(host::writeIndexedPng(dir.path() / "c.png", next, b.dac.data()), "");
  expectFrame(dir.path() / "a.png", a.video, kScreenW, a.dac.data());
  expectFrame(dir.path() / "b.png", a.video, kScreenW, b.dac.data());
  expectFrame(dir.path() / "c.png", b.video, kScreenW, b.dac.data());
}

TEST(PngWriter, RejectsSizesOutOfRangeAndLeavesNoFile) {
  TempDir dir;
  std::vector<UC> pixels(4, 1), dac(kPaletteBytes, 0);
  struct Size {
    int width, height;
  };
  for (Size s : {Size{0, 1}, Size{1, 0}, Size{-3, 2}, Size{2, -1}, Size{host::kPngMaxSide + 1, 1},
                 Size{1, host::kPngMaxSide + 1}}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    fs::path file = dir.path() / "bad.png";
    EXPECT_NE(host::writeIndexedPng(file, pixels.data(), s.width, s.height, dac.data()).find(file.string()),
              std::string::npos);
    host::PngCompressor compressor;
    EXPECT_TRUE(compressor.compress(pixels.data(), s.width, s.height).idat.empty());
  }
  // Pixels that failed to compress are reported, not written.
  host::PngPixels none;
  none.width = 2;
  none.height = 2;
  EXPECT_NE(host::writeIndexedPng(dir.path() / "none.png", none, dac.data()), "");
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(PngWriter, ReportsAFileThatCannotBeWrittenAndLeavesNoPart) {
  TempDir dir;
  Screen s = screen(3);
  // No such directory: the temporary file cannot be created.
  fs::path missing = dir.path() / "missing" / "f.png";
  std::string err = host::writeIndexedPng(missing, s.video.data(), kScreenW, kScreenH, s.dac.data());
  EXPECT_NE(err.find(missing.string()), std::string::npos) << err;
  EXPECT_NE(err.find(std::strerror(ENOENT)), std::string::npos) << err;
  // A directory in the file's place: written, but the rename fails.
  fs::create_directory(dir.path() / "taken.png");
  fs::create_directory(dir.path() / "taken.png" / "inside");
  err = host::writeIndexedPng(dir.path() / "taken.png", s.video.data(), kScreenW, kScreenH, s.dac.data());
  EXPECT_NE(err.find((dir.path() / "taken.png").string()), std::string::npos) << err;
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken.png"});
}

// Frames that repeat the pixels of the frame before them share its
// compression, whatever their palette; a change of pixels, even back to
// earlier ones, compresses again. Several workers, so that frames wait for
// a compression running on another thread.
TEST(PngFrames, SamePixelsUnderANewPaletteShareOneCompression) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    TempDir dir;
    std::vector<Screen> pictures = {screen(10), screen(11), screen(12)};
    // Which picture each frame shows; each frame has a palette of its own.
    std::vector<int> shows = {0, 0, 0, 1, 1, 0, 2, 2, 2, 2, 1, 0, 0};
    std::mt19937 rng(5);
    for (int i = 0; i < 40; ++i) shows.push_back(rng() % 3 == 0 ? int(rng() % 3) : shows.back());
    std::vector<std::vector<UC>> dacs;
    std::uint64_t changes = 0;
    host::PngFrames frames(dir.path(), threads);
    for (std::size_t n = 0; n < shows.size(); ++n) {
      dacs.push_back(screen(unsigned(100 + n)).dac);
      changes += n == 0 || shows[n] != shows[n - 1];
      ASSERT_EQ(frames.add(n, pictures[size_t(shows[n])].video.data(), dacs.back().data()), "");
    }
    ASSERT_EQ(frames.finish(), "");
    EXPECT_EQ(frames.screensCompressed(), changes);
    ASSERT_EQ(namesIn(dir.path()).size(), shows.size());
    for (std::size_t n = 0; n < shows.size(); ++n)
      expectFrame(dir.path() / frameName(n), pictures[size_t(shows[n])].video, kScreenW, dacs[n].data());
  }
}

TEST(PngFrames, AWriteFailureIsReportedAndEndsTheRun) {
  TempDir dir;
  fs::path gone = dir.path() / "gone";  // never created
  Screen a = screen(20), b = screen(21);
  host::PngFrames frames(gone, 2);
  std::string err;
  // Later frames report the error of an earlier one; the pool never stalls.
  for (std::uint64_t n = 0; n < 200 && err.empty(); ++n) err = frames.add(n, (n % 3 ? a : b).video.data(), a.dac.data());
  std::string last = frames.finish();
  EXPECT_NE(last, "");
  if (!err.empty()) {
    EXPECT_EQ(err, last);
  }
  EXPECT_NE(last.find((gone / "frame-").string()), std::string::npos) << last;
  EXPECT_NE(last.find(std::strerror(ENOENT)), std::string::npos) << last;
  EXPECT_NE(frames.add(500, a.video.data(), a.dac.data()), "") << "a frame after the end";
  EXPECT_TRUE(namesIn(dir.path()).empty());

  // A failure followed by frames queued before it was known: the jobs after
  // it write nothing and leave the first error standing. The worker starts
  // once both are queued, so the order is fixed.
  TempDir one;
  fs::create_directories(one.path() / "frame-000001.png" / "inside");  // no file can go there
  std::promise<void> queued;
  std::shared_future<void> go = queued.get_future().share();
  host::PngFrames gated(one.path(), 1, [go](std::function<void()> work) {
    return std::thread([go, work] {
      go.wait();
      work();
    });
  });
  ASSERT_EQ(gated.add(1, a.video.data(), a.dac.data()), "");
  ASSERT_EQ(gated.add(2, b.video.data(), a.dac.data()), "");
  queued.set_value();
  std::string first = gated.finish();
  EXPECT_NE(first.find("frame-000001.png"), std::string::npos) << "the first error stays: " << first;
  EXPECT_FALSE(fs::exists(one.path() / "frame-000002.png"));
}

// A machine that gives fewer threads than asked for, or none: the frames
// are written all the same, by the workers there are or by the adding
// thread itself, and nothing aborts.
TEST(PngFrames, RunsWithTheWorkersThatCouldBeStarted) {
  for (int allowed : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(allowed) + " threads allowed");
    int started = 0;
    auto start = [&](std::function<void()> f) {
      if (started == allowed) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++started;
      return std::thread(std::move(f));
    };
    TempDir dir;
    Screen a = screen(30), b = screen(31);
    host::PngFrames frames(dir.path(), 6, start);
    EXPECT_EQ(frames.workers(), allowed);
    for (std::uint64_t n = 0; n < 20; ++n) ASSERT_EQ(frames.add(n, (n % 4 < 2 ? a : b).video.data(), b.dac.data()), "");
    ASSERT_EQ(frames.finish(), "");
    ASSERT_EQ(namesIn(dir.path()).size(), 20u);
    for (std::uint64_t n = 0; n < 20; ++n)
      expectFrame(dir.path() / frameName(n), (n % 4 < 2 ? a : b).video, kScreenW, b.dac.data());
  }
}

// The capture tool over the plasma scene's start, where the palette turns
// over a still picture and a scrolling message changes the pixels every few
// frames: each PNG holds exactly the screen and the DAC its trace line names.
TEST(Capture, PngFramesHoldTheTracedScreenAndDac) {
  TempDir dir;
  fs::current_path(VGADEMO_SOURCE_DIR "/assets");
  std::string error;
  auto options = host::parseCaptureOptions({"--png", (dir.path() / "png").string(), "--trace", (dir.path() / "t.tsv").string(),
                                            "--frames", "280:340", "--max-frames", "341"},
                                           error);
  ASSERT_TRUE(options) << error;
  host::CaptureResult r = host::runCapture(*options, shell::main);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.frames, 341u);

  std::ifstream trace(dir.path() / "t.tsv");
  std::string line;
  std::getline(trace, line);  // header
  int checked = 0, samePixels = 0, newPalettes = 0;
  std::uint32_t lastScreen = 0, lastDac = 0;
  while (std::getline(trace, line)) {
    std::istringstream fields(line);
    std::uint64_t frame;
    long long time;
    std::string screenHex, dacHex;
    fields >> frame >> time >> screenHex >> dacHex;
    std::uint32_t screenCrc = std::uint32_t(std::stoul(screenHex, nullptr, 16));
    std::uint32_t dacCrc = std::uint32_t(std::stoul(dacHex, nullptr, 16));
    if (frame >= 280) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      Decoded d = decode(dir.path() / "png" / frameName(frame));
      ASSERT_EQ(d.error, "");
      ASSERT_EQ(d.pixels.size(), size_t(kScreenBytes));
      ASSERT_EQ(d.palette.size(), size_t(kPaletteBytes));
      EXPECT_EQ(host::crc32(d.pixels.data(), d.pixels.size()), screenCrc);
      std::vector<UC> dac6 = testing_support::narrowed(d.palette);
      EXPECT_EQ(host::crc32(dac6.data(), dac6.size()), dacCrc);
      samePixels += frame > 280 && screenCrc == lastScreen;
      newPalettes += frame > 280 && dacCrc != lastDac;
      ++checked;
    }
    lastScreen = screenCrc;
    lastDac = dacCrc;
  }
  EXPECT_EQ(checked, 61);
  EXPECT_EQ(namesIn(dir.path() / "png").size(), 61u);
  // The stretch does exercise both paths.
  EXPECT_GT(samePixels, 10);
  EXPECT_LT(samePixels, 60);
  EXPECT_GT(newPalettes, 10);
}
