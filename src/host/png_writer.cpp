/*
 * Encodes the picture into a temporary file beside the target and renames it into place only once
 * it is written and closed without error. When libpng fails it calls onError, which stores the
 * text and jumps back into encode(). That returns false, and writeIndexedPng() then removes the
 * temporary file and returns the text, or errno's if there is none.
 */
#include "host/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/present.h"

namespace host {
namespace {

struct PngError {
  char message[200] = {};
};

void onError(png_structp png, png_const_charp msg) {
  auto* e = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(e->message, sizeof e->message, "%s", msg);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Kept apart from the caller so that nothing with a destructor lives across
// the setjmp.
bool encode(std::FILE* f, const UC* pixels, int width, int height, const UC* dac6, PngError& err) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, onError, onWarning);
  if (!png) {
    std::snprintf(err.message, sizeof err.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call comes back here with setjmp nonzero, so this one branch frees
  // both structures.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  // Frames are written by the thousand: fast compression, no row filters
  // (they do not help palette images).
  png_set_compression_level(png, 1);
  png_set_compression_buffer_size(png, 1 << 16);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color plte[256];
  for (int i = 0; i < 256; ++i)
    plte[i] = {dac6to8(dac6[3 * i]), dac6to8(dac6[3 * i + 1]), dac6to8(dac6[3 * i + 2])};
  png_set_PLTE(png, info, plte, 256);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + y * width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string writeIndexedPng(const std::string& path, const UC* pixels, int width, int height,
                            const UC* dac6) {
  std::string tmp = path + ".part";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return tmp + ": " + std::strerror(errno);
  PngError err;
  bool ok = encode(f, pixels, width, height, dac6, err);
  // Taken before fclose, which can change errno.
  int saved = errno;
  bool closed = std::fclose(f) == 0;
  // Buffered bytes may reach the file only in fclose, so its failure counts as a failed write and
  // no rename is tried.
  if (!ok || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    // After a good encode the call that failed was fclose or rename, so its errno replaces the
    // earlier one.
    if (ok) saved = errno;
    std::remove(tmp.c_str());
    return path + ": " + (err.message[0] ? err.message : std::strerror(saved));
  }
  return {};
}

}  // namespace host
