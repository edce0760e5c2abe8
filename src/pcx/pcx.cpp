// PCX: the picture loader.
//
// A 256-colour PCX file is a 128-byte header, the run-length-encoded pixels,
// a marker byte (0Ch) and a palette of 256 x 3 eight-bit components at the
// very end. The loader takes the picture to be 320 x 200 with one 320-byte
// plane per row and reads no header field and not the marker.
//
// Files that do not fit that picture get defined results:
// - pixels are only ever taken from the packed data between the header and
//   the marker, never from the marker or the palette; a picture whose data
//   ends before its 200th row is complete is colour 0 from there on;
// - a file shorter than 768 bytes has no palette: `pal` becomes all 0; one
//   of 897 bytes or less has no packed data and gives an all-0 picture;
// - the file is opened through the host's opener (pc/files.h), which the
//   native front ends make refuse anything but a regular file; a name that
//   opens but cannot be read (a directory, under the C library's own fopen)
//   counts as one that cannot be opened too: -1, nothing written.
#include "pcx/pcx.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/files.h"

namespace pcx {
// 1 MiB holds any sane encoding of a 320 x 200 picture (at worst two bytes
// per pixel, 128000 bytes) many times over, and keeps a huge file from being
// taken into memory whole.
std::size_t blockLimit = std::size_t(1) << 20;
}  // namespace pcx

namespace {

constexpr long kHeaderBytes = 128;
// Header, marker and palette: what is left of a file is packed data.
constexpr long kFramingBytes = 128 + 1 + kPaletteBytes;

// Packed bytes from memory.
struct SpanSource {
  const UC* p;
  std::size_t left;
  int next() {
    if (left == 0) return -1;
    --left;
    return *p++;
  }
};

// Packed bytes from the stream, one read each, never past the packed data.
struct StreamSource {
  std::FILE* f;
  long left;
  int next() {
    if (left <= 0) return -1;
    --left;
    int c = std::fgetc(f);
    if (c == EOF) left = 0;
    return c == EOF ? -1 : c;
  }
};

// The row count is tested before each code and a run is written whole, so a
// run that passes the end of its row spills its surplus into the next row,
// which then still takes 320 pixels of its own. Whatever would land beyond
// byte 63999 is dropped. Returns how many bytes of `buffer` were decoded.
template <class Source>
long decodeRows(Source& src, UC* buffer) {
  long pos = 0;
  for (int row = 0; row < kScreenH; ++row) {
    for (int x = 0; x < kScreenW;) {
      int b = src.next();
      if (b < 0) return pos;
      int n = 1;
      if (b >= 0xC0) {  // a run: length in the low six bits, then the value
        n = b & 0x3F;
        b = src.next();
        if (b < 0) return pos;
      }
      if (pos < kScreenBytes)
        std::memset(buffer + pos, b, std::size_t(std::min<long>(n, kScreenBytes - pos)));
      pos += n;
      x += n;
    }
  }
  return pos;
}

template <class Source>
void decodePixels(Source& src, UC* buffer) {
  long pos = decodeRows(src, buffer);
  if (pos < kScreenBytes) std::memset(buffer + pos, 0, std::size_t(kScreenBytes - pos));
}

// The DAC takes six bits per component: the file's 8-bit values lose their
// two low bits.
void convertPalette(const UC* raw, UC* pal) {
  for (int i = 0; i < kPaletteBytes; ++i) pal[i] = UC(raw[i] >> 2);
}

}  // namespace

int decodePcx(const UC* data, std::size_t size, UC* buffer, UC* pal) {
  UC raw[kPaletteBytes] = {};
  if (size >= std::size_t(kPaletteBytes)) std::memcpy(raw, data + size - kPaletteBytes, kPaletteBytes);
  convertPalette(raw, pal);
  SpanSource src{nullptr, 0};
  if (size > std::size_t(kFramingBytes)) src = {data + kHeaderBytes, size - std::size_t(kFramingBytes)};
  decodePixels(src, buffer);
  return 1;
}

char LoadPcxToBuffer(char* fn, UC* buffer, UC* pal) {
  if (!fn || !buffer || !pal) return -1;
  std::FILE* f = pc::fopen(fn, "rb");
  if (!f) return -1;
  // A directory opens on Linux, but its first read fails.
  std::fgetc(f);
  if (std::ferror(f)) {
    std::fclose(f);
    return -1;
  }
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  if (size < 0) {  // a stream without a position is no picture file either
    std::fclose(f);
    return -1;
  }

  UC raw[kPaletteBytes] = {};  // a palette that cannot be read whole is black
  if (size >= kPaletteBytes) {
    std::fseek(f, -long(kPaletteBytes), SEEK_END);
    if (std::fread(raw, 1, kPaletteBytes, f) != std::size_t(kPaletteBytes)) std::memset(raw, 0, sizeof raw);
  }
  convertPalette(raw, pal);

  // The packed pixels without the marker that follows them.
  long packed = size - kFramingBytes;
  UC* block = nullptr;
  if (packed > 0 && std::size_t(packed) <= pcx::blockLimit)
    block = static_cast<UC*>(std::malloc(std::size_t(packed)));
  std::fseek(f, kHeaderBytes, SEEK_SET);
  if (block) {
    std::size_t got = std::fread(block, 1, std::size_t(packed), f);
    std::fclose(f);
    SpanSource src{block, got};
    decodePixels(src, buffer);
    std::free(block);
  } else {
    StreamSource src{f, packed};
    decodePixels(src, buffer);
    std::fclose(f);
  }
  return 1;
}
