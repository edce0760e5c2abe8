// The picture decoder on arbitrary file images. The input is a heap block of
// its own size and the picture and the palette are heap blocks of exactly
// 64000 and 768 bytes, so the address sanitizer reports any byte read or
// written outside them. Each input is decoded twice into blocks prefilled
// differently: the results must agree, so every output byte is defined by
// the file alone. Both must also match a plain reading of the format.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "oracle.h"
#include "pcx/pcx.h"

namespace {

using oracle::fail;

// The loader's reading of a file of `size` bytes: the palette is the last
// 768 bytes shifted to six bits (all 0 when there are fewer); the pixels are
// decoded from offset 128 up to the marker byte before the palette, 320 per
// row for 200 rows, a run spilling into the next row and anything past byte
// 63999 dropped; pixels the data does not reach are 0.
ORACLE void reference(const UC* data, std::size_t size, UC* buffer, UC* pal) {
  for (int i = 0; i < kPaletteBytes; ++i) pal[i] = size >= kPaletteBytes ? UC(data[size - kPaletteBytes + std::size_t(i)] >> 2) : 0;
  std::memset(buffer, 0, kScreenBytes);
  std::size_t at = 128, end = size > 897 ? size - 769 : 0;
  long pos = 0;
  for (int row = 0; row < 200; ++row)
    for (int x = 0; x < 320;) {
      if (at >= end) return;
      int n = 1, v = data[at++];
      if (v >= 0xC0) {
        if (at >= end) return;
        n = v & 0x3F;
        v = data[at++];
      }
      for (int k = 0; k < n; ++k, ++pos)
        if (pos < kScreenBytes) buffer[pos] = UC(v);
      x += n;
    }
}

struct Output {
  explicit Output(UC fill) : buffer(new UC[kScreenBytes]), pal(new UC[kPaletteBytes]) {
    std::memset(buffer.get(), fill, kScreenBytes);
    std::memset(pal.get(), fill, kPaletteBytes);
  }
  std::unique_ptr<UC[]> buffer, pal;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Output a(0x00), b(0xA5), want(0x5A);
  if (decodePcx(data, size, a.buffer.get(), a.pal.get()) != 1) fail("decodePcx returns 1");
  if (decodePcx(data, size, b.buffer.get(), b.pal.get()) != 1) fail("decodePcx returns 1");
  oracle::expectSame(a.buffer.get(), b.buffer.get(), kScreenBytes, "the picture depends on the file alone");
  oracle::expectSame(a.pal.get(), b.pal.get(), kPaletteBytes, "the palette depends on the file alone");
  reference(data, size, want.buffer.get(), want.pal.get());
  oracle::expectSame(want.buffer.get(), a.buffer.get(), kScreenBytes, "the picture as the format reads");
  oracle::expectSame(want.pal.get(), a.pal.get(), kPaletteBytes, "the palette as the format reads");
  return 0;
}
