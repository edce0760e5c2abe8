// The run-time UTF-8 to Johab conversion on arbitrary bytes. Beside what the
// sanitizers see (libFuzzer hands over a heap block of exactly the input's
// size), every result must be one of two things:
// - converted: the Johab bytes read back, syllable by syllable, to exactly
//   the input's UTF-8;
// - a fault at byte `at`: everything before `at` converts, and the text
//   from `at` on fails at once with the same fault.
#include <string>
#include <string_view>

#include "oracle.h"
#include <vgademo/johab.h>

namespace {

using oracle::expect;

// Johab back to UTF-8, by the fields alone (no table shared with the code
// under test but the standard's field order).
ORACLE bool johabToUtf8(const std::string& j, std::string& out) {
  static constexpr int kVowel[32] = {-1, -1, -1, 0,  1,  2,  3,  4,  -1, -1, 5,  6,  7,  8,  9,  10,
                                     -1, -1, 11, 12, 13, 14, 15, 16, -1, -1, 17, 18, 19, 20, -1, -1};
  for (std::size_t i = 0; i < j.size();) {
    unsigned b = static_cast<unsigned char>(j[i]);
    if (b < 0x80) {
      if (b == 0) return false;
      out += char(b);
      ++i;
      continue;
    }
    if (i + 1 >= j.size()) return false;
    unsigned code = b << 8 | static_cast<unsigned char>(j[i + 1]);
    int l = int(code >> 10 & 31) - 2, v = kVowel[code >> 5 & 31], f = int(code & 31);
    int t = f == 1 ? 0 : f >= 2 && f <= 17 ? f - 1 : f >= 19 && f <= 29 ? f - 2 : -1;
    if (l < 0 || l > 18 || v < 0 || t < 0) return false;
    unsigned cp = 0xAC00u + unsigned((l * 21 + v) * 28 + t);
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
    i += 2;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  johab::Result r = johab::fromUtf8(text);
  if (r.ok()) {
    std::string back;
    expect(johabToUtf8(r.bytes, back), "the Johab output reads back as ASCII and syllables");
    expect(back == text, "the Johab output reads back to the input");
    return 0;
  }
  expect(r.bytes.empty(), "no partial output on a fault");
  expect(r.failure.at < size, "the fault lies inside the input");
  expect(johab::fromUtf8(text.substr(0, r.failure.at)).ok(), "the text before the fault converts");
  johab::Result rest = johab::fromUtf8(text.substr(r.failure.at));
  expect(rest.failure.fault == r.failure.fault && rest.failure.at == 0 && rest.failure.cp == r.failure.cp,
         "the same fault where the fault was reported");
  expect(!r.message().empty(), "a fault has a message");
  return 0;
}
