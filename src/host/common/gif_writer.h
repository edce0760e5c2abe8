// The selected frames as an animated GIF (GIF89a): a global colour table
// from the first frame's DAC, a local one for each frame whose DAC differs
// from it, each frame cut to the rectangle that changed, and delays in
// centiseconds that keep the whole run within one centisecond of its PC
// time. The bytes go to a GifOutput: the capture tool's file, written
// under a temporary name and put in place by finish()
// (host/capture/gif_file.h), or memory, where the page keeps them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vgademo/types.h>
#include "pc/front_end.h"

namespace host {

// GIF's LZW: `pixels` (each < 256) as an image's data, the minimum code
// size byte (8) and the sub-blocks up to their terminator, appended to
// `out`. Codes grow from 9 to 12 bits; a clear code starts a new table
// when 4096 codes are in use.
void gifLzw(const UC* pixels, std::size_t count, std::vector<UC>& out);

// The largest --gif-scale: 320 x 16 = 5120 pixels across, a 16 MiB canvas.
inline constexpr int kGifMaxScale = 16;

inline constexpr double kGifSeconds = 10;  // the GIF key's default

// The frames of the last `seconds` ending with frame `last`: the first one
// (0 when the session is shorter). The GIF key's rule on every front end.
std::uint64_t firstFrameOfLast(double seconds, std::uint64_t last);

// Where a GIF's bytes go. Each call returns an empty string, else the reason.
class GifOutput {
 public:
  virtual ~GifOutput() = default;
  virtual std::string create() = 0;                              // before the first byte
  virtual std::string write(const UC* data, std::size_t size) = 0;
  virtual std::string commit() = 0;                              // all written
  virtual void discard() = 0;                                    // a failed run
};

// The GIF in memory, whole once finish() has returned.
class GifMemory : public GifOutput {
 public:
  std::string create() override { bytes.clear(); return {}; }
  std::string write(const UC* data, std::size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    return {};
  }
  std::string commit() override { return {}; }
  void discard() override { bytes.clear(); }
  std::vector<UC> bytes;
};

class GifWriter {
 public:
  // `loops`: how many times a viewer plays it, 0 for ever. `scale`: each PC
  // pixel becomes scale x scale (1..kGifMaxScale).
  GifWriter(std::unique_ptr<GifOutput> out, unsigned loops, int scale);
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Creates the temporary file. Returns an empty string, else the reason.
  std::string start();
  // One frame: kScreenBytes palette indices, the DAC (0..63), its PC time.
  std::string add(const UC* video, const UC* dac, pc::Ticks time);
  // Writes the last frame (shown for as long as the gap before it) and the
  // trailer, and puts the file in place.
  std::string finish();
  // A failed run: the temporary file goes.
  void discard() { file_->discard(); }

 private:
  struct Pending {
    std::vector<UC> pixels;  // kScreenBytes indices
    std::uint32_t rgb[256];  // the palette as 0xRRGGBB
    pc::Ticks time;
  };
  void encode(const Pending& f, std::int64_t delayCs);
  std::string flush(bool all);

  std::unique_ptr<GifOutput> file_;
  unsigned loops_;
  int scale_;
  std::uint64_t frames_ = 0;
  std::uint32_t global_[256] = {};
  Pending next_, shown_;  // the frame waiting for its delay; the one on the canvas
  bool havePending_ = false, haveShown_ = false;
  pc::Ticks lastGap_ = 0;
  std::vector<UC> out_;
  std::vector<UC> rect_, plain_, clear_;  // scratch for one frame's encodings
};

}  // namespace host
