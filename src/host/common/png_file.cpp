#include "host/common/png_file.h"

#include <cstring>

#include "host/present/present.h"
#include "host/script/crc32.h"

namespace host {
namespace {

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

constexpr int kMaxSide = 16384;
constexpr std::size_t kStoredMax = 65535;  // a stored block's LEN is 16 bits

}  // namespace

std::vector<UC> indexedPngFile(int width, int height, const UC* dac6, const UC* idat, std::size_t idatSize,
                               std::uint32_t crc) {
  UC ihdr[13];
  put32(ihdr, std::uint32_t(width));
  put32(ihdr + 4, std::uint32_t(height));
  const UC rest[5] = {8, 3, 0, 0, 0};  // 8 bits, palette, deflate, filters of method 0, no interlace
  std::memcpy(ihdr + 8, rest, sizeof rest);
  UC plte[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; ++i) plte[i] = dac6to8(dac6[i]);

  static constexpr UC kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<UC> file(sizeof kSignature + 12 + sizeof ihdr + 12 + sizeof plte + 12 + idatSize + 12);
  UC* p = file.data();
  std::memcpy(p, kSignature, sizeof kSignature);
  p = putChunk(p + sizeof kSignature, "IHDR", ihdr, sizeof ihdr, chunkCrc("IHDR", ihdr, sizeof ihdr));
  p = putChunk(p, "PLTE", plte, sizeof plte, chunkCrc("PLTE", plte, sizeof plte));
  p = putChunk(p, "IDAT", idat, idatSize, crc);
  putChunk(p, "IEND", nullptr, 0, chunkCrc("IEND", nullptr, 0));
  return file;
}

std::vector<UC> storedIndexedPng(const UC* pixels, int width, int height, const UC* dac6) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return {};
  const std::size_t w = std::size_t(width), stride = w + 1, raw = stride * std::size_t(height);
  const std::size_t blocks = raw / kStoredMax + 1;  // the last one may be short, even empty
  std::vector<UC> idat(2 + blocks * 5 + raw + 4);
  UC* p = idat.data();
  *p++ = 0x78;  // deflate, a 32 KB window
  *p++ = 0x01;  // no dictionary, the fastest level; 0x7801 is a multiple of 31
  // Adler-32 of the rows, summed as they are laid out; in 64 bits, taken
  // modulo 65521 every 4 KB, the sums cannot overflow.
  std::uint64_t a = 1, b = 0;
  std::size_t left = raw, x = 0, y = 0;  // where the next row byte comes from
  for (std::size_t n = 0; n < blocks; ++n) {
    const std::size_t len = left < kStoredMax ? left : kStoredMax;
    left -= len;
    *p++ = n + 1 == blocks ? 1 : 0;  // BFINAL on the last, BTYPE 00: stored
    *p++ = UC(len);
    *p++ = UC(len >> 8);
    *p++ = UC(~len);
    *p++ = UC(~len >> 8);
    for (std::size_t i = 0; i < len; ++i) {
      UC v = x == 0 ? 0 : pixels[y * w + x - 1];  // filter byte 0 (none) ahead of each row
      if (++x == stride) x = 0, ++y;
      *p++ = v;
      a += v;
      b += a;
      if ((i & 4095) == 4095) a %= 65521, b %= 65521;
    }
    a %= 65521;
    b %= 65521;
  }
  put32(p, std::uint32_t((b << 16) | a));
  return indexedPngFile(width, height, dac6, idat.data(), idat.size(), chunkCrc("IDAT", idat.data(), idat.size()));
}

}  // namespace host
