// PNG files read back with libpng, for the tests of the capture's pictures:
// indices and palette exactly as stored, and the DAC's widening to 8 bits
// worked out apart from the code under test.
#pragma once
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <vgademo/types.h>

namespace testing_support {

struct Decoded {
  std::string error;  // empty when libpng read the whole file
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
  std::vector<UC> pixels;
  std::vector<UC> palette;  // red, green, blue per entry
};

namespace png_detail {

inline void onReadError(png_structp png, png_const_charp msg) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = msg;
  png_longjmp(png, 1);
}

// Kept apart so that what libpng's longjmp may skip lives in the caller.
inline bool read(std::FILE* f, Decoded& d, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d.error, onReadError, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  d.width = png_get_image_width(png, info);
  d.height = png_get_image_height(png, info);
  d.bitDepth = png_get_bit_depth(png, info);
  d.colorType = png_get_color_type(png, info);
  png_colorp plte = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &plte, &entries) & PNG_INFO_PLTE)
    for (int i = 0; i < entries; ++i) d.palette.insert(d.palette.end(), {plte[i].red, plte[i].green, plte[i].blue});
  d.pixels.resize(std::size_t(d.width) * d.height);
  rows.resize(d.height);
  for (png_uint_32 y = 0; y < d.height; ++y) rows[y] = d.pixels.data() + std::size_t(y) * d.width;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace png_detail

// Indices and palette exactly as stored: no expansion, no conversion. A bad
// chunk CRC is an error for libpng, so a file that decodes is sound.
inline Decoded decode(const std::filesystem::path& path) {
  Decoded d;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    d.error = "cannot open " + path.string();
    return d;
  }
  std::vector<png_bytep> rows;
  if (!png_detail::read(f, d, rows) && d.error.empty()) d.error = "out of memory";
  std::fclose(f);
  return d;
}

// v*255/63 rounded, worked out apart from the code under test.
inline std::vector<UC> widened(const UC* dac6) {
  std::vector<UC> out(kPaletteBytes);
  for (int i = 0; i < kPaletteBytes; ++i) out[std::size_t(i)] = UC(std::lround((dac6[i] & 63) * 255.0 / 63.0));
  return out;
}

// Back from 8 bits to the DAC's 6 (the widening is one to one); 0xFF for a
// value that no 6-bit value gives.
inline std::vector<UC> narrowed(const std::vector<UC>& palette8) {
  std::vector<UC> all6(kPaletteBytes), back(256, 0xFF);
  for (int i = 0; i < kPaletteBytes; ++i) all6[std::size_t(i)] = UC(i % 64);
  std::vector<UC> all8 = widened(all6.data());
  for (int v = 0; v < 64; ++v) back[all8[std::size_t(v)]] = UC(v);
  std::vector<UC> out(palette8.size());
  for (std::size_t i = 0; i < palette8.size(); ++i) out[i] = back[palette8[i]];
  return out;
}

}  // namespace testing_support
