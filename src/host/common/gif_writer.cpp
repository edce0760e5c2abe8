#include "host/common/gif_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/present/present.h"

namespace host {

namespace {

// The code table of one LZW run: the code of each (prefix code, byte) pair,
// 0 where none (no pair has code 0: codes of pairs start at 258). A clear
// empties only the entries in use.
class LzwTable {
 public:
  LzwTable() : child_(4096 * 256, 0) { used_.reserve(4096); }
  std::uint16_t find(unsigned prefix, unsigned byte) const { return child_[prefix * 256 + byte]; }
  void put(unsigned prefix, unsigned byte, std::uint16_t code) {
    child_[prefix * 256 + byte] = code;
    used_.push_back(prefix * 256 + byte);
  }
  void clear() {
    for (std::uint32_t i : used_) child_[i] = 0;
    used_.clear();
  }

 private:
  std::vector<std::uint16_t> child_;
  std::vector<std::uint32_t> used_;
};

// Codes packed from the lowest bit up, in sub-blocks of at most 255 bytes.
class CodeStream {
 public:
  explicit CodeStream(std::vector<UC>& out) : out_(out) {}
  void put(unsigned code, int width) {
    bits_ |= std::uint32_t(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      byte(UC(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void end() {
    if (count_ > 0) byte(UC(bits_));
    if (fill_ > 0) block();
    out_.push_back(0);  // block terminator
  }

 private:
  void byte(UC b) {
    buf_[fill_++] = b;
    if (fill_ == 255) block();
  }
  void block() {
    out_.push_back(UC(fill_));
    out_.insert(out_.end(), buf_, buf_ + fill_);
    fill_ = 0;
  }
  std::vector<UC>& out_;
  std::uint32_t bits_ = 0;
  int count_ = 0;
  UC buf_[255];
  int fill_ = 0;
};

void put16(std::vector<UC>& out, unsigned v) {
  out.push_back(UC(v));
  out.push_back(UC(v >> 8));
}

void putTable(std::vector<UC>& out, const std::uint32_t* rgb) {
  for (int i = 0; i < 256; ++i) {
    out.push_back(UC(rgb[i] >> 16));
    out.push_back(UC(rgb[i] >> 8));
    out.push_back(UC(rgb[i]));
  }
}

// PC time in centiseconds, rounded to the nearest.
std::int64_t centiseconds(pc::Ticks t) {
  constexpr pc::Ticks kTicksPerCs = pc::kTicksPerUs * 10000;
  return t >= 0 ? (t + kTicksPerCs / 2) / kTicksPerCs : -((-t + kTicksPerCs / 2) / kTicksPerCs);
}

}  // namespace

std::uint64_t firstFrameOfLast(double seconds, std::uint64_t last) {
  // Mode 13h's refresh: 25.175 MHz over 800 dots by 449 lines.
  constexpr double kFrameHz = 25175000.0 / (800 * 449);
  double want = std::round(seconds * kFrameHz);
  std::uint64_t count = want < 1 ? 1 : std::uint64_t(want);
  return last + 1 >= count ? last + 1 - count : 0;
}

void gifLzw(const UC* pixels, std::size_t count, std::vector<UC>& out) {
  constexpr unsigned kClear = 256, kEnd = 257, kFirst = 258, kLimit = 4096;
  out.push_back(8);  // minimum code size: 8-bit pixels
  thread_local LzwTable table;
  table.clear();
  CodeStream codes(out);
  int width = 9;
  unsigned next = kFirst;
  codes.put(kClear, width);
  if (count > 0) {
    unsigned prefix = pixels[0];
    for (std::size_t i = 1; i < count; ++i) {
      unsigned c = pixels[i];
      if (std::uint16_t k = table.find(prefix, c)) {
        prefix = k;
        continue;
      }
      codes.put(prefix, width);
      table.put(prefix, c, std::uint16_t(next++));
      if (next == kLimit) {
        // The table is full: start again, as the decoder will on the clear.
        codes.put(kClear, width);
        table.clear();
        next = kFirst;
        width = 9;
      } else if (next - 1 == (1u << width)) {
        // The decoder, a code behind, reads the next code at this width.
        ++width;
      }
      prefix = c;
    }
    codes.put(prefix, width);
  }
  codes.put(kEnd, width);
  codes.end();
}

GifWriter::GifWriter(std::unique_ptr<GifOutput> out, unsigned loops, int scale)
    : file_(std::move(out)), loops_(loops), scale_(std::clamp(scale, 1, kGifMaxScale)) {
  next_.pixels.resize(kScreenBytes);
  shown_.pixels.resize(kScreenBytes);
}

std::string GifWriter::start() {
  if (std::string err = file_->create(); !err.empty()) return err;
  const char* magic = "GIF89a";
  out_.insert(out_.end(), magic, magic + 6);
  put16(out_, unsigned(kScreenW * scale_));
  put16(out_, unsigned(kScreenH * scale_));
  // The global table follows (the colour resolution says 8 bits a primary),
  // background index 0, square pixels.
  out_.push_back(0xF7);
  out_.push_back(0);
  out_.push_back(0);
  return {};
}

std::string GifWriter::add(const UC* video, const UC* dac, pc::Ticks time) {
  if (havePending_) {
    encode(next_, centiseconds(time) - centiseconds(next_.time));
    lastGap_ = time - next_.time;
  }
  std::memcpy(next_.pixels.data(), video, kScreenBytes);
  for (int i = 0; i < 256; ++i)
    next_.rgb[i] = std::uint32_t(dac6to8(dac[3 * i])) << 16 | std::uint32_t(dac6to8(dac[3 * i + 1])) << 8 |
                   dac6to8(dac[3 * i + 2]);
  next_.time = time;
  havePending_ = true;
  return flush(false);
}

void GifWriter::encode(const Pending& f, std::int64_t delayCs) {
  if (frames_ == 0) {
    // The first frame's palette is the global table; the loop extension
    // comes before the first image.
    std::memcpy(global_, f.rgb, sizeof global_);
    putTable(out_, global_);
    if (loops_ != 1) {
      const char* app = "NETSCAPE2.0";
      out_.insert(out_.end(), {0x21, 0xFF, 0x0B});
      out_.insert(out_.end(), app, app + 11);
      out_.insert(out_.end(), {0x03, 0x01});
      // The count is of repeats after the first showing; 0 repeats for ever.
      put16(out_, loops_ == 0 ? 0 : std::min(loops_ - 1, 65535u));
      out_.push_back(0);
    }
  }
  bool local = std::memcmp(f.rgb, global_, sizeof global_) != 0;

  // What changed on the canvas: pixels whose colour differs from what is
  // shown (a changed palette changes pixels whose index stays).
  int x0 = 0, y0 = 0, x1 = kScreenW, y1 = kScreenH;  // the rectangle, x1 and y1 past it
  auto changed = [&](int i) { return !haveShown_ || f.rgb[f.pixels[i]] != shown_.rgb[shown_.pixels[i]]; };
  if (haveShown_) {
    x0 = kScreenW, y0 = kScreenH, x1 = 0, y1 = 0;
    for (int y = 0; y < kScreenH; ++y) {
      const int row = y * kScreenW;
      for (int x = 0; x < kScreenW; ++x)
        if (changed(row + x)) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x + 1);
          y0 = std::min(y0, y);
          y1 = y + 1;
        }
    }
    if (x1 == 0) x0 = 0, y0 = 0, x1 = 1, y1 = 1;  // nothing changed: one pixel, as it is
  }
  const bool still = haveShown_ && !changed(0) && x1 == 1 && y1 == 1;

  // Transparency needs an index none of the rectangle's changed pixels
  // use: the unchanged ones then show what is under them.
  bool used[256] = {};
  bool anyUnchanged = false;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int i = y * kScreenW + x;
      if (changed(i))
        used[f.pixels[i]] = true;
      else
        anyUnchanged = true;
    }
  int transparent = -1;
  if (anyUnchanged)
    for (int k = 255; k >= 0 && transparent < 0; --k)
      if (!used[k]) transparent = k;

  const int s = scale_, w = (x1 - x0) * s, h = (y1 - y0) * s;
  auto scaled = [&](bool clearUnchanged, std::vector<UC>& pix) {
    pix.resize(std::size_t(w) * std::size_t(h));
    UC* p = pix.data();
    for (int y = y0; y < y1; ++y) {
      UC* row = p;
      for (int x = x0; x < x1; ++x) {
        int i = y * kScreenW + x;
        UC v = clearUnchanged && !changed(i) ? UC(transparent) : f.pixels[i];
        std::memset(p, v, std::size_t(s));
        p += s;
      }
      for (int r = 1; r < s; ++r, p += w) std::memcpy(p, row, std::size_t(w));
    }
  };
  scaled(false, rect_);
  plain_.clear();
  gifLzw(rect_.data(), rect_.size(), plain_);
  bool useTransparent = false;
  if (transparent >= 0) {
    // Kept only where it codes smaller: unchanged pixels amid a smooth
    // area break its runs.
    scaled(true, rect_);
    clear_.clear();
    gifLzw(rect_.data(), rect_.size(), clear_);
    useTransparent = clear_.size() < plain_.size() || still;
  }
  // A frame that changes nothing is one transparent pixel, and needs no
  // table of its own.
  if (still) local = false;

  // Graphic control: left in place (disposal 1), the delay, transparency.
  out_.insert(out_.end(), {0x21, 0xF9, 0x04, UC(1 << 2 | (useTransparent ? 1 : 0))});
  put16(out_, unsigned(std::clamp<std::int64_t>(delayCs, 0, 65535)));
  out_.push_back(UC(useTransparent ? transparent : 0));
  out_.push_back(0);
  // The image: its place, its table, its data.
  out_.push_back(0x2C);
  put16(out_, unsigned(x0 * s));
  put16(out_, unsigned(y0 * s));
  put16(out_, unsigned(w));
  put16(out_, unsigned(h));
  out_.push_back(local ? 0x87 : 0x00);
  if (local) putTable(out_, f.rgb);
  const std::vector<UC>& data = useTransparent ? clear_ : plain_;
  out_.insert(out_.end(), data.begin(), data.end());

  std::memcpy(shown_.pixels.data(), f.pixels.data(), kScreenBytes);
  std::memcpy(shown_.rgb, f.rgb, sizeof shown_.rgb);
  haveShown_ = true;
  ++frames_;
}

std::string GifWriter::flush(bool all) {
  if (out_.size() < (1u << 20) && !all) return {};
  std::string err = file_->write(out_.data(), out_.size());
  out_.clear();
  return err;
}

std::string GifWriter::finish() {
  if (havePending_) {
    // The last frame stays up as long as the gap before it (one frame
    // period when it is the only one).
    pc::Ticks gap = lastGap_ > 0 ? lastGap_ : pc::kFrameTicks;
    encode(next_, centiseconds(next_.time + gap) - centiseconds(next_.time));
    havePending_ = false;
  }
  if (frames_ == 0) {
    // No frame was selected: a valid, empty picture of the screen's size.
    putTable(out_, global_);
  }
  out_.push_back(0x3B);  // trailer
  if (std::string err = flush(true); !err.empty()) {
    file_->discard();
    return err;
  }
  return file_->commit();
}

}  // namespace host
