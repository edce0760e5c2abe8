#include "host/capture/png_writer.h"

#include <cstring>
#include <new>

#include "host/capture/atomic_file.h"
#include "host/script/crc32.h"
#include "host/present/present.h"

namespace host {
namespace {

// Frames are written by the thousand: zlib's fastest level, no row filters.
// On the demo's frames (bench_png) the Sub filter saves a tenth of the size
// for a fifth more time, and Z_RLE is faster by about as much but makes
// files half as large again.
constexpr int kLevel = 1;

UC* put32(UC* p, std::uint32_t v) {
  p[0] = UC(v >> 24);
  p[1] = UC(v >> 16);
  p[2] = UC(v >> 8);
  p[3] = UC(v);
  return p + 4;
}

std::uint32_t chunkCrc(const char* type, const UC* data, std::size_t size) {
  return crc32(data, size, crc32(type, 4));
}

// Length, type, data and CRC; returns the end.
UC* putChunk(UC* p, const char* type, const UC* data, std::size_t size, std::uint32_t crc) {
  p = put32(p, std::uint32_t(size));
  std::memcpy(p, type, 4);
  if (size) std::memcpy(p + 4, data, size);
  return put32(p + 4 + size, crc);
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

  UC ihdr[13];
  put32(ihdr, std::uint32_t(pixels.width));
  put32(ihdr + 4, std::uint32_t(pixels.height));
  const UC rest[5] = {8, 3, 0, 0, 0};  // 8 bits, palette, deflate, filters of method 0, no interlace
  std::memcpy(ihdr + 8, rest, sizeof rest);
  UC plte[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; ++i) plte[i] = dac6to8(dac6[i]);

  static constexpr UC kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<UC> file;
  try {
    file.resize(sizeof kSignature + 12 + sizeof ihdr + 12 + sizeof plte + 12 + pixels.idat.size() + 12);
  } catch (const std::bad_alloc&) {
    return path + ": out of memory";
  }
  UC* p = file.data();
  std::memcpy(p, kSignature, sizeof kSignature);
  p = putChunk(p + sizeof kSignature, "IHDR", ihdr, sizeof ihdr, chunkCrc("IHDR", ihdr, sizeof ihdr));
  p = putChunk(p, "PLTE", plte, sizeof plte, chunkCrc("PLTE", plte, sizeof plte));
  p = putChunk(p, "IDAT", pixels.idat.data(), pixels.idat.size(), pixels.crc);
  putChunk(p, "IEND", nullptr, 0, chunkCrc("IEND", nullptr, 0));

  return writeFileAtomically(path, file.data(), file.size());
}

std::string writeIndexedPng(const std::string& path, const UC* pixels, int width, int height,
                            const UC* dac6) {
  if (!validSize(width, height)) return path + ": no image of that size";
  PngCompressor compressor;
  return writeIndexedPng(path, compressor.compress(pixels, width, height), dac6);
}

}  // namespace host
