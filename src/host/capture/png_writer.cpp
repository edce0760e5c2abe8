#include "host/capture/png_writer.h"

#include <cstring>
#include <new>

#include "host/common/png_file.h"
#include "host/posix/atomic_file.h"
#include "host/script/crc32.h"

namespace host {
namespace {

// Frames are written by the thousand: zlib's fastest level, no row filters.
// On the demo's frames (bench_png) the Sub filter saves a tenth of the size
// for a fifth more time, and Z_RLE is faster by about as much but makes
// files half as large again.
constexpr int kLevel = 1;

std::uint32_t chunkCrc(const char* type, const UC* data, std::size_t size) {
  return crc32(data, size, crc32(type, 4));
}

bool validSize(int width, int height) {
  return width >= 1 && height >= 1 && width <= kPngMaxSide && height <= kPngMaxSide;
}

}  // namespace

PngCompressor::PngCompressor() {
  ready_ = deflateInit2(&z_, kLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

PngCompressor::~PngCompressor() {
  if (ready_) deflateEnd(&z_);
}

PngPixels PngCompressor::compress(const UC* pixels, int width, int height) {
  PngPixels out;
  if (!ready_ || !validSize(width, height) || deflateReset(&z_) != Z_OK) return out;
  out.width = width;
  out.height = height;
  const std::size_t w = std::size_t(width), stride = w + 1;
  try {
    rows_.resize(stride * std::size_t(height));
    for (std::size_t y = 0; y < std::size_t(height); ++y) {
      rows_[y * stride] = 0;
      std::memcpy(&rows_[y * stride + 1], pixels + y * w, w);
    }
    deflated_.resize(deflateBound(&z_, uLong(rows_.size())));
    z_.next_in = rows_.data();
    z_.avail_in = uInt(rows_.size());
    z_.next_out = deflated_.data();
    z_.avail_out = uInt(deflated_.size());
    // The output has room for the bound, so one call ends the stream.
    if (deflate(&z_, Z_FINISH) != Z_STREAM_END) return out;
    out.idat.assign(deflated_.data(), deflated_.data() + z_.total_out);
  } catch (const std::bad_alloc&) {
    out.idat.clear();
    return out;
  }
  out.crc = chunkCrc("IDAT", out.idat.data(), out.idat.size());
  return out;
}

std::string writeIndexedPng(const std::string& path, const PngPixels& pixels, const UC* dac6) {
  if (!validSize(pixels.width, pixels.height)) return path + ": no image of that size";
  if (pixels.idat.empty()) return path + ": out of memory";
  std::vector<UC> file;
  try {
    file = indexedPngFile(pixels.width, pixels.height, dac6, pixels.idat.data(), pixels.idat.size(), pixels.crc);
  } catch (const std::bad_alloc&) {
    return path + ": out of memory";
  }
  return writeFileAtomically(path, file.data(), file.size());
}

std::string writeIndexedPng(const std::string& path, const UC* pixels, int width, int height,
                            const UC* dac6) {
  if (!validSize(width, height)) return path + ": no image of that size";
  PngCompressor compressor;
  return writeIndexedPng(path, compressor.compress(pixels, width, height), dac6);
}

}  // namespace host
