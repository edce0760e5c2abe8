// The run-length encoder of standard 256-colour PCX pictures (version 5,
// runs that end within their row, one 320-byte plane per row, the 0Ch
// marker and a palette of 8-bit components). The picture generator writes
// the shipped pictures with it, and the loader's tests build their files
// with it, so that both speak the format the same way.
#pragma once
#include <vector>

#include <vgademo/types.h>

namespace pcx_encoder {

using Bytes = std::vector<UC>;

inline void put16(Bytes& out, int v) {
  out.push_back(UC(v & 0xFF));
  out.push_back(UC(v >> 8));
}

// The 128-byte header of a 320 x 200 picture of one 8-bit plane.
inline Bytes header() {
  Bytes out;
  out.push_back(0x0A);  // maker
  out.push_back(5);     // version 3.0 with a 256-colour palette
  out.push_back(1);     // run-length encoding
  out.push_back(8);     // bits per pixel and plane
  put16(out, 0), put16(out, 0), put16(out, kScreenW - 1), put16(out, kScreenH - 1);
  put16(out, 320), put16(out, 200);  // resolution
  out.resize(out.size() + 48, 0);    // the 16-colour palette, unused
  out.push_back(0);                  // reserved
  out.push_back(1);                  // planes
  put16(out, kScreenW);              // bytes per line
  put16(out, 1);                     // colour palette
  put16(out, kScreenW), put16(out, kScreenH);  // screen size
  out.resize(128, 0);
  return out;
}

// The packed rows of a 320 x 200 picture: runs of up to 63 equal bytes that
// end within their row, a count byte C0h + n before every run longer than
// one and before every single value of C0h or more.
inline Bytes packRows(const UC* img) {
  Bytes out;
  for (int y = 0; y < kScreenH; ++y) {
    const UC* row = img + y * kScreenW;
    for (int x = 0; x < kScreenW;) {
      int n = 1;
      while (x + n < kScreenW && n < 63 && row[x + n] == row[x]) ++n;
      if (n > 1 || row[x] >= 0xC0) out.push_back(UC(0xC0 | n));
      out.push_back(row[x]);
      x += n;
    }
  }
  return out;
}

// A whole file: header, packed rows, marker and the 768 bytes of `pal8`.
inline Bytes file(const UC* img, const UC* pal8) {
  Bytes out = header(), packed = packRows(img);
  out.insert(out.end(), packed.begin(), packed.end());
  out.push_back(0x0C);
  out.insert(out.end(), pal8, pal8 + kPaletteBytes);
  return out;
}

}  // namespace pcx_encoder
