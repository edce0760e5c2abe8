// `--gif` decoded by ffmpeg's GIF decoder, which composes each frame on the
// canvas as a viewer does: every frame's colours equal the frame's pixels
// through its DAC (widened as the PNGs widen it), at scale 1 and 2, and the
// frames' times are the PC times rounded to centiseconds. A walk over the
// file's blocks checks what the decoder hides: which frames carry a local
// table, which use transparency, each image's rectangle, the loop count.
// Skipped when ffmpeg is not installed (scripts/setup.sh --test installs it).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/gif_file.h"
#include "host/capture/video_pipe.h"
#include "shell/null.h"
#include "support/files.h"
#include "support/png_read.h"

using testing_support::TempDir;
using testing_support::commandOutput;

namespace {

bool haveFfmpeg() { return !host::findOnPath("ffmpeg").empty() && !host::findOnPath("ffprobe").empty(); }

// Every frame ffmpeg decodes, composed, as RGB rows.
std::vector<UC> decodeAll(const std::string& gif) {
  return commandOutput("ffmpeg -v error -i '" + gif + "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
}

// The presentation times ffprobe reads, in centiseconds (the GIF's unit).
std::vector<long> frameTimes(const std::string& gif) {
  std::vector<UC> text = commandOutput("ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 '" + gif + "'");
  std::vector<long> times;
  std::string line;
  for (UC c : text) {
    if (c != '\n') {
      line += char(c);
    } else if (!line.empty()) {
      times.push_back(std::stol(line));
      line.clear();
    }
  }
  return times;
}

// A frame as the test builds it: indices and a 6-bit DAC.
struct Frame {
  std::vector<UC> video = std::vector<UC>(kScreenBytes);
  std::vector<UC> dac = std::vector<UC>(kPaletteBytes);
};

// The colours a viewer shows for a frame, `scale` times larger, widened
// from 6 bits to 8 without the code under test.
std::vector<UC> expected(const UC* video, const UC* dac, int scale) {
  std::vector<UC> rgb;
  for (int y = 0; y < kScreenH * scale; ++y)
    for (int x = 0; x < kScreenW * scale; ++x) {
      const UC* c = &dac[3 * video[(y / scale) * kScreenW + x / scale]];
      for (int k = 0; k < 3; ++k) rgb.push_back(UC(std::lround(c[k] * 255.0 / 63.0)));
    }
  return rgb;
}

// The blocks of a GIF, read far enough to say what each image is.
struct Image {
  int x, y, w, h;
  bool local, transparent;
  int delay;
};
struct Walk {
  std::string error;
  int width = 0, height = 0, loops = -1;  // -1: no loop extension
  std::vector<Image> images;
};

Walk walk(const std::vector<UC>& f) {
  Walk w;
  std::size_t p = 0;
  auto need = [&](std::size_t n) { return p + n <= f.size(); };
  auto u16 = [&](std::size_t at) { return int(f[at] | f[at + 1] << 8); };
  auto skipBlocks = [&]() {
    while (need(1) && f[p] != 0) p += 1 + f[p];
    ++p;
  };
  if (!need(13) || std::string(f.begin(), f.begin() + 6) != "GIF89a") {
    w.error = "not GIF89a";
    return w;
  }
  w.width = u16(6);
  w.height = u16(8);
  p = 13 + (f[10] & 0x80 ? 3u << ((f[10] & 7) + 1) : 0);
  bool transparent = false;
  int delay = 0;
  for (int guard = 0; guard < 1000000 && need(1); ++guard) {
    UC b = f[p];
    if (b == 0x3B) return w;
    if (b == 0x21 && need(3) && f[p + 1] == 0xF9) {
      transparent = f[p + 3] & 1;
      delay = u16(p + 4);
      p += 2;
      skipBlocks();
    } else if (b == 0x21 && need(14) && f[p + 1] == 0xFF) {
      if (std::string(f.begin() + long(p) + 3, f.begin() + long(p) + 14) == "NETSCAPE2.0" && need(19))
        w.loops = u16(p + 16);
      p += 2;
      skipBlocks();
    } else if (b == 0x2C && need(10)) {
      Image im{u16(p + 1), u16(p + 3), u16(p + 5), u16(p + 7), bool(f[p + 9] & 0x80), transparent, delay};
      w.images.push_back(im);
      p += 10 + (im.local ? 3u << ((f[p + 9] & 7) + 1) : 0) + 1;  // the table, the code size
      skipBlocks();
      transparent = false;
    } else {
      w.error = "unknown block at " + std::to_string(p);
      return w;
    }
  }
  w.error = "no trailer";
  return w;
}

std::vector<UC> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The fixture: frames that take each path of the writer once.
std::vector<Frame> fixture() {
  std::vector<Frame> frames(6);
  Frame& f0 = frames[0];
  for (int i = 0; i < kScreenBytes; ++i) f0.video[std::size_t(i)] = UC((i % 320 + i / 320 * 3) % 200);
  // A colour of its own for each entry, so that a pixel changes exactly
  // when its colour does.
  for (int e = 0; e < 256; ++e) {
    f0.dac[std::size_t(3 * e)] = UC(e % 64);
    f0.dac[std::size_t(3 * e + 1)] = UC(e / 64 * 16 + 5);
    f0.dac[std::size_t(3 * e + 2)] = UC(e * 5 % 64);
  }
  // 1: a small square changes; indices 200..255 are free for transparency.
  frames[1] = f0;
  for (int y = 50; y < 60; ++y)
    for (int x = 100; x < 130; ++x) frames[1].video[std::size_t(y * 320 + x)] = UC(x + y);
  // 2: nothing changes.
  frames[2] = frames[1];
  // 3: the DAC changes (entries the pixels of rows 0..9 use only), no pixel.
  frames[3] = frames[2];
  for (int e = 0; e < 10; ++e) frames[3].dac[std::size_t(3 * e)] ^= 0x20;
  // 4: a changed band whose changed pixels use all 256 indices.
  frames[4] = frames[3];
  for (int x = 0; x < 256; ++x) frames[4].video[std::size_t(120 * 320 + 10 + x)] = UC(255 - x);
  // 5: back to the first frame's DAC, a pixel changes at the far corner.
  frames[5] = frames[4];
  frames[5].dac = f0.dac;
  frames[5].video[kScreenBytes - 1] ^= 1;
  return frames;
}

}  // namespace

TEST(GifLzw, DecodesToThePixelsThroughClearsAndEveryCodeWidth) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg not found on PATH (scripts/setup.sh --test installs it)";
  TempDir dir("vgademo-gif");
  // Noise fills the table (clear codes at 4096) many times over; long runs
  // make long strings; each image is decoded by ffmpeg.
  struct Case {
    const char* name;
    std::vector<UC> video;
  };
  std::vector<Case> cases = {{"noise", std::vector<UC>(kScreenBytes)}, {"flat", std::vector<UC>(kScreenBytes, 7)},
                             {"runs", std::vector<UC>(kScreenBytes)}};
  std::uint32_t s = 12345;
  for (auto& v : cases[0].video) v = UC((s = s * 1103515245u + 12345u) >> 24);
  for (int i = 0; i < kScreenBytes; ++i) cases[2].video[std::size_t(i)] = UC(i / 97 % 256);
  std::vector<UC> dac(kPaletteBytes);
  for (int i = 0; i < kPaletteBytes; ++i) dac[std::size_t(i)] = UC(i * 5 % 64);
  for (const Case& c : cases) {
    std::string path = dir.file(std::string(c.name) + ".gif");
    host::GifWriter gif(host::gifFile(path), 0, 1);
    ASSERT_EQ(gif.start(), "");
    ASSERT_EQ(gif.add(c.video.data(), dac.data(), 0), "");
    ASSERT_EQ(gif.finish(), "");
    EXPECT_EQ(decodeAll(path), expected(c.video.data(), dac.data(), 1)) << c.name;
  }
}

TEST(GifWriter, FramesDecodeToTheirColoursAtScaleOneAndTwo) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg not found on PATH (scripts/setup.sh --test installs it)";
  TempDir dir("vgademo-gif");
  std::vector<Frame> frames = fixture();
  // Uneven gaps, 2 to 3 frames apart, as --every 2 and a late frame give.
  const pc::Ticks t0 = 5 * pc::kFrameTicks + 12345;
  const int steps[] = {0, 2, 4, 7, 9, 11};
  for (int scale : {1, 2}) {
    std::string path = dir.file("s" + std::to_string(scale) + ".gif");
    host::GifWriter gif(host::gifFile(path), scale == 1 ? 0 : 3, scale);
    ASSERT_EQ(gif.start(), "");
    for (std::size_t k = 0; k < frames.size(); ++k)
      ASSERT_EQ(gif.add(frames[k].video.data(), frames[k].dac.data(), t0 + steps[k] * pc::kFrameTicks), "");
    ASSERT_EQ(gif.finish(), "");

    std::vector<UC> all = decodeAll(path);
    const std::size_t size = std::size_t(kScreenBytes) * 3 * std::size_t(scale * scale);
    ASSERT_EQ(all.size(), size * frames.size()) << "scale " << scale;
    for (std::size_t k = 0; k < frames.size(); ++k)
      EXPECT_TRUE(std::equal(all.begin() + long(k * size), all.begin() + long((k + 1) * size),
                             expected(frames[k].video.data(), frames[k].dac.data(), scale).begin()))
          << "frame " << k << " at scale " << scale;

    Walk w = walk(readFile(path));
    ASSERT_EQ(w.error, "");
    EXPECT_EQ(w.width, 320 * scale);
    EXPECT_EQ(w.height, 200 * scale);
    EXPECT_EQ(w.loops, scale == 1 ? 0 : 2);  // for ever; three showings are two repeats
    ASSERT_EQ(w.images.size(), frames.size());
    const int s = scale;
    struct Want {
      int x, y, w, h;
      bool local, transparent;
    } want[] = {
        {0, 0, 320, 200, false, false},   // the whole first frame
        {100, 50, 30, 10, false, false},  // the square alone: no unchanged pixel in it
        {0, 0, 1, 1, false, true},        // nothing changed: one transparent pixel
        {0, 0, 320, 200, true, true},     // rows 0..9 and wherever those indices sit change
        {10, 120, 256, 1, true, false},   // all 256 indices drawn: nothing to spare
        {0, 0, 320, 200, false, true},    // the DAC back: the global table again
    };
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const Image& im = w.images[k];
      SCOPED_TRACE("frame " + std::to_string(k) + " at scale " + std::to_string(scale));
      EXPECT_EQ(im.local, want[k].local);
      EXPECT_EQ(im.transparent, want[k].transparent);
      EXPECT_EQ(im.x, want[k].x * s);
      EXPECT_EQ(im.y, want[k].y * s);
      EXPECT_EQ(im.w, want[k].w * s);
      EXPECT_EQ(im.h, want[k].h * s);
    }

    // Each frame at its PC time rounded to centiseconds, counted from the
    // first; the last shows for as long as the gap before it.
    const double cs = double(pc::kTicksPerUs) * 10000;
    std::vector<long> times = frameTimes(path);
    ASSERT_EQ(times.size(), frames.size());
    long total = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      long at = std::lround(double(t0 + steps[k] * pc::kFrameTicks) / cs) - std::lround(double(t0) / cs);
      EXPECT_EQ(times[k], at) << "frame " << k;
      total += w.images[k].delay;
    }
    EXPECT_EQ(total, std::lround(double(t0 + 13 * pc::kFrameTicks) / cs) - std::lround(double(t0) / cs));
  }
}

TEST(GifCapture, TheDemoDecodesToItsPngsEverySecondFrameByDefault) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg not found on PATH (scripts/setup.sh --test installs it)";
  TempDir dir("vgademo-gif");
  std::filesystem::current_path(VGADEMO_SOURCE_DIR "/assets");
  std::string error;
  // Frames 690..720 hold the key that ends the plasma (a palette that turns
  // every frame) and the fade into the next scene.
  auto options = host::parseCaptureOptions(
      {"--frames", "690:720", "--gif", dir.file("d.gif"), "--png", dir.file("png"), "--max-frames", "721"}, error);
  ASSERT_TRUE(options) << error;
  host::CaptureResult r = host::runCapture(*options, shell::main);
  ASSERT_EQ(r.error, "");
  std::vector<UC> all = decodeAll(dir.file("d.gif"));
  constexpr std::size_t kSize = std::size_t(kScreenBytes) * 3;
  ASSERT_EQ(all.size(), 16 * kSize);  // 690, 692, ..., 720
  for (std::size_t k = 0; k < 16; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "png/frame-%06zu.png", 690 + 2 * k);
    testing_support::Decoded png = testing_support::decode(dir.file(name));
    ASSERT_EQ(png.error, "") << name;
    std::vector<UC> rgb;
    for (UC i : png.pixels) rgb.insert(rgb.end(), &png.palette[3 * i], &png.palette[3 * i] + 3);
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), all.begin() + long(k * kSize))) << name;
  }
}
