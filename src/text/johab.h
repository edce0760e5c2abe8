// Compile-time conversion of UTF-8 Korean text to Johab byte strings, so the
// text the demo prints can be written as readable Korean in the source:
//
//   inline constexpr auto kLine = johab::encode(u8"안녕하세요!");
//   gputs(x, y, color, const_cast<char*>(kLine.c_str()));
//
// ASCII passes through unchanged. A precomposed Hangul syllable becomes its
// two Johab bytes, first byte high: bit 15 set, then the 5-bit fields of the
// initial (14..10), the vowel (9..5) and the final (4..0) in the field codes
// of KS C 5601-1992. Anything else (other scripts, bare jamo, bad UTF-8) is
// a compile error: the font has no glyph for it.
#pragma once
#include <cstddef>

namespace johab {

// Johab bytes of a literal of N UTF-8 code units. A syllable takes three
// UTF-8 bytes and two Johab bytes, so N bytes always hold the result and its
// terminator.
template <std::size_t N>
struct String {
  char bytes[N] = {};
  std::size_t len = 0;  // bytes before the terminating zero

  constexpr const char* c_str() const { return bytes; }
  constexpr std::size_t size() const { return len; }
};

namespace detail {

// Field codes in Unicode's jamo order, which is also the Johab order. The
// initials are contiguous from code 2 (1 is the fill). The vowels skip the
// codes 8, 9, 16, 17, 24 and 25 that the standard leaves unassigned; the
// finals skip 18.
inline constexpr unsigned char kVowelField[21] = {3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                                  18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
inline constexpr unsigned kFillFinal = 1;

constexpr unsigned finalField(unsigned t) {  // t: Unicode final 1..27
  return t <= 16 ? t + 1 : t + 2;
}

// Thrown only during constant evaluation, where it stops the compile.
struct NotJohab {
  const char* why;
};

}  // namespace detail

// The Johab code of one precomposed syllable U+AC00..U+D7A3.
constexpr unsigned syllableCode(char32_t cp) {
  if (cp < 0xAC00 || cp > 0xD7A3) throw detail::NotJohab{"not a precomposed Hangul syllable"};
  unsigned s = unsigned(cp - 0xAC00);
  unsigned l = s / (21 * 28), v = s / 28 % 21, t = s % 28;
  unsigned fin = t == 0 ? detail::kFillFinal : detail::finalField(t);
  return 0x8000u | (l + 2) << 10 | unsigned(detail::kVowelField[v]) << 5 | fin;
}

template <std::size_t N>
consteval String<N> encode(const char8_t (&utf8)[N]) {
  String<N> out;
  std::size_t i = 0, o = 0;
  const std::size_t n = N - 1;  // the literal's terminator is not text
  if (utf8[n] != 0) throw detail::NotJohab{"not a zero-terminated literal"};
  while (i < n) {
    unsigned b = utf8[i];
    if (b == 0) break;  // an embedded zero ends the C string anyway
    if (b < 0x80) {
      out.bytes[o++] = char(b);
      ++i;
      continue;
    }
    // Every syllable is a three-byte sequence 1110xxxx 10xxxxxx 10xxxxxx.
    if ((b & 0xF0) != 0xE0) throw detail::NotJohab{"only ASCII and Hangul syllables are allowed"};
    if (i + 2 >= n) throw detail::NotJohab{"truncated UTF-8 sequence"};
    unsigned b1 = utf8[i + 1], b2 = utf8[i + 2];
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) throw detail::NotJohab{"bad UTF-8 sequence"};
    char32_t cp = char32_t((b & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F));
    unsigned code = syllableCode(cp);
    out.bytes[o++] = char(code >> 8);
    out.bytes[o++] = char(code & 0xFF);
    i += 3;
  }
  out.bytes[o] = 0;
  out.len = o;
  return out;
}

}  // namespace johab
