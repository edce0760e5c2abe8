// `--video` read back with ffprobe and ffmpeg: the number of frames, the
// frame rate (70.086 fps divided by --every), the 4:3 display aspect, and the
// colours of a decoded frame against the PNG the same run wrote for it; with
// --video-lossless, every frame exactly the PNG's colours.
// Skipped when ffmpeg is not installed (scripts/setup.sh --test installs it).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/video_pipe.h"
#include "shell/null.h"
#include "support/files.h"
#include "support/png_read.h"

using testing_support::Decoded;
using testing_support::TempDir;
using testing_support::commandOutput;

namespace {

std::map<std::string, std::string> probe(const std::string& file) {
  std::vector<UC> text = commandOutput("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                             "stream=nb_read_frames,r_frame_rate,width,height,sample_aspect_ratio,"
                             "display_aspect_ratio -of default=noprint_wrappers=1 '" + file + "'");
  std::map<std::string, std::string> fields;
  std::string line;
  for (UC c : text) {
    if (c != '\n') {
      line += char(c);
      continue;
    }
    auto eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    line.clear();
  }
  return fields;
}

double fraction(const std::string& s) {
  auto slash = s.find('/');
  return slash == std::string::npos ? 0 : std::stod(s.substr(0, slash)) / std::stod(s.substr(slash + 1));
}

// How far a decoded video frame is from a captured frame: each component of
// each pixel's 2x2 block (whose 4:2:0 chroma sample is the pixel's own),
// against the PNG's colour. Mean, 99th
// percentile and largest difference.
struct Distance {
  double mean = 0;
  int p99 = 0, largest = 0;
};

Distance distance(const std::vector<UC>& video, const Decoded& png) {
  std::vector<int> errors;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      const UC* want = &png.palette[3 * std::size_t(png.pixels[std::size_t(y * kScreenW + x)])];
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const UC* got = &video[(std::size_t(2 * y + dy) * 640 + std::size_t(2 * x + dx)) * 3];
          for (int k = 0; k < 3; ++k) errors.push_back(std::abs(int(got[k]) - int(want[k])));
        }
    }
  std::sort(errors.begin(), errors.end());
  Distance d;
  d.mean = std::accumulate(errors.begin(), errors.end(), 0.0) / double(errors.size());
  d.p99 = errors[errors.size() * 99 / 100];
  d.largest = errors.back();
  return d;
}

}  // namespace

TEST(CaptureVideo, FramesRateAspectAndColoursReadBack) {
  if (host::findOnPath("ffmpeg").empty() || host::findOnPath("ffprobe").empty())
    GTEST_SKIP() << "ffmpeg or ffprobe not found on PATH: --video is not checked (scripts/setup.sh --test installs ffmpeg)";
  TempDir dir("vgademo-video");
  const std::string video = dir.file("v.mp4");
  std::filesystem::current_path(VGADEMO_SOURCE_DIR "/assets");
  std::string error;
  // The plasma scene, whose palette turns every frame: each selected frame
  // has colours of its own.
  auto options = host::parseCaptureOptions({"--frames", "300:340", "--every", "4", "--video", video, "--png",
                                            dir.file("png"), "--max-frames", "341"},
                                           error);
  ASSERT_TRUE(options) << error;
  host::CaptureResult r = host::runCapture(*options, shell::main);
  ASSERT_EQ(r.error, "");

  std::map<std::string, std::string> p = probe(video);
  EXPECT_EQ(p["nb_read_frames"], "11");  // 300, 304, ..., 340
  EXPECT_NEAR(fraction(p["r_frame_rate"]), 25175000.0 / 359200.0 / 4, 1e-6) << p["r_frame_rate"];
  EXPECT_EQ(p["width"], "640");
  EXPECT_EQ(p["height"], "400");
  EXPECT_EQ(p["sample_aspect_ratio"], "5:6");
  EXPECT_EQ(p["display_aspect_ratio"], "4:3");

  // The third video frame is frame 308.
  std::vector<UC> frame = commandOutput("ffmpeg -v error -i '" + video +
                              "' -vf 'select=eq(n\\,2)' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  ASSERT_EQ(frame.size(), 640u * 400u * 3u);
  Decoded shown = testing_support::decode(dir.file("png/frame-000308.png"));
  ASSERT_EQ(shown.error, "");
  // Lossy coding (and the 4:2:0 YUV round trip) leaves small differences:
  // about 1.6 on average, 8 at the 99th percentile, 17 at most on this run.
  Distance d = distance(frame, shown);
  EXPECT_LT(d.mean, 3.0);
  EXPECT_LE(d.p99, 14);
  EXPECT_LE(d.largest, 48);
  // The neighbouring selected frames are clearly further away: the frame is
  // the right one, not merely one of the scene.
  for (const char* other : {"png/frame-000304.png", "png/frame-000312.png"}) {
    Decoded o = testing_support::decode(dir.file(other));
    ASSERT_EQ(o.error, "");
    EXPECT_GT(distance(frame, o).mean, 2 * d.mean + 1) << other;
  }
}

// --video-lossless: RGB H.264 at 320x200 that decodes to every selected
// frame's colours exactly, the palette through which the PNG shows it.
TEST(CaptureVideo, LosslessDecodesToThePngsColours) {
  if (host::findOnPath("ffmpeg").empty() || host::findOnPath("ffprobe").empty())
    GTEST_SKIP() << "ffmpeg or ffprobe not found on PATH: --video is not checked (scripts/setup.sh --test installs ffmpeg)";
  TempDir dir("vgademo-video");
  const std::string video = dir.file("v.mkv");
  std::filesystem::current_path(VGADEMO_SOURCE_DIR "/assets");
  std::string error;
  // Across the key that ends the plasma (its palette turning every frame)
  // into the fade of the next scene.
  auto options = host::parseCaptureOptions({"--frames", "690:730", "--every", "5", "--video", video,
                                            "--video-lossless", "--png", dir.file("png"), "--max-frames", "731"},
                                           error);
  ASSERT_TRUE(options) << error;
  host::CaptureResult r = host::runCapture(*options, shell::main);
  ASSERT_EQ(r.error, "");

  std::map<std::string, std::string> p = probe(video);
  EXPECT_EQ(p["width"], "320");
  EXPECT_EQ(p["height"], "200");
  EXPECT_EQ(p["display_aspect_ratio"], "4:3");
  std::vector<UC> all = commandOutput("ffmpeg -v error -i '" + video + "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
  constexpr std::size_t kSize = std::size_t(kScreenBytes) * 3;
  ASSERT_EQ(all.size(), 9 * kSize);  // 690, 695, ..., 730
  for (std::size_t k = 0; k < 9; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "png/frame-%06zu.png", 690 + 5 * k);
    Decoded png = testing_support::decode(dir.file(name));
    ASSERT_EQ(png.error, "") << name;
    std::vector<UC> rgb;
    for (UC i : png.pixels) rgb.insert(rgb.end(), &png.palette[3 * i], &png.palette[3 * i] + 3);
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), all.begin() + long(k * kSize))) << name;
  }
}
