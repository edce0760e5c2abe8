// 8-bit indexed PNG of a frame: the pixel indices are the screen bytes and
// the palette is the DAC, 6 bits widened to 8.
//
// The file is put together here (signature, IHDR, PLTE, one IDAT, IEND) with
// the pixels compressed apart from the palette: frames that show the same
// pixels under another palette (a palette rotation, a fade) share one
// compression, and only their PLTE differs.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <vgademo/types.h>

namespace host {

// Width and height of an image this writer takes, each 1..kPngMaxSide.
inline constexpr int kPngMaxSide = 16384;

// An image's rows as a PNG stores them, each behind filter byte 0 (none),
// in zlib's format: the content of its IDAT chunk.
struct PngPixels {
  int width = 0, height = 0;
  std::vector<UC> idat;    // empty when the pixels could not be compressed
  std::uint32_t crc = 0;   // CRC-32 of "IDAT" and idat, the chunk's last field
};

// Compresses one image after another, keeping zlib's state (a few hundred
// KB) from one to the next instead of setting it up for each. One per
// thread.
class PngCompressor {
 public:
  PngCompressor();
  ~PngCompressor();
  PngCompressor(const PngCompressor&) = delete;
  PngCompressor& operator=(const PngCompressor&) = delete;

  // Pixels with an empty idat on a size out of range or when memory ran out.
  PngPixels compress(const UC* pixels, int width, int height);

 private:
  z_stream z_{};
  bool ready_ = false;
  // Kept from image to image: the rows with their filter bytes, and room for
  // the largest stream they can make.
  std::vector<UC> rows_, deflated_;
};

// Writes the file at `path` (via a temporary name in the same directory, so a
// failed write leaves nothing behind) with `dac6`'s 256 entries as palette.
// Returns an empty string on success, else what went wrong.
std::string writeIndexedPng(const std::string& path, const PngPixels& pixels, const UC* dac6);

// Both steps for a single image.
std::string writeIndexedPng(const std::string& path, const UC* pixels, int width, int height,
                            const UC* dac6);

}  // namespace host
