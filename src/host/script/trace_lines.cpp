/*
 * Formats one frame as a tab-separated line straight into the caller's buffer, each helper
 * returning the end of what it wrote.
 */
#include "host/script/trace_lines.h"

#include <charconv>
#include <cstring>

namespace host {
namespace {

template <class T>
char* decimal(char* p, T v) {
  return std::to_chars(p, p + 21, v).ptr;
}

char* hex(char* p, std::uint32_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Fills from the last digit back, always eight digits: 0x2a becomes 0000002a.
  for (int i = 7; i >= 0; --i, v >>= 4) p[i] = kDigits[v & 15];
  return p + 8;
}

}  // namespace

char* TraceLines::write(char* p, const pc::Frame& f, int keys) {
  // lastDac_ holds nothing valid until haveDac_ is set, so the first frame always computes the
  // checksum.
  if (!haveDac_ || std::memcmp(lastDac_, f.dac, kPaletteBytes) != 0) {
    std::memcpy(lastDac_, f.dac, kPaletteBytes);
    dacCrc_ = crc32(f.dac, kPaletteBytes);
    haveDac_ = true;
  }
  p = decimal(p, f.number);
  *p++ = '\t';
  p = decimal(p, f.time / pc::kTicksPerUs);
  *p++ = '\t';
  p = hex(p, screenCrc_(f.video));
  *p++ = '\t';
  p = hex(p, dacCrc_);
  *p++ = '\t';
  p = decimal(p, f.dacWrites);
  *p++ = '\t';
  p = decimal(p, keys);
  *p++ = '\n';
  return p;
}

}  // namespace host
