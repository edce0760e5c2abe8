// UTF-8 to Johab, the text output's two-byte Hangul encoding, so that the
// text a program prints can be written or read as ordinary Korean.
//
// At compile time, for text in the source:
//
//   inline constexpr auto kLine = johab::encode(u8"안녕하세요!");
//   gputs(x, y, color, const_cast<char*>(kLine.c_str()));
//
// At run time, for text read from a file:
//
//   johab::Result r = johab::fromUtf8(text);
//   if (!r.ok()) std::fprintf(stderr, "%s\n", r.message().c_str());
//
// ASCII passes through unchanged. A precomposed Hangul syllable becomes its
// two Johab bytes, first byte high: bit 15 set, then the 5-bit fields of the
// initial (14..10), the vowel (9..5) and the final (4..0) in the field codes
// of KS C 5601-1992. Those are the only characters the fonts can draw, so
// anything else (other scripts, bare jamo) counts as having no Johab code,
// as do malformed UTF-8 and a zero byte, which would end the Johab string
// early. Both forms share one decoder: encode stops the compile at the first
// such fault, fromUtf8 reports it with its byte offset.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace johab {

// What can stop a conversion, in the order the decoder checks.
enum class Fault {
  None,
  BadByte,    // a byte that cannot start a character, or a missing continuation
  Truncated,  // the text ends inside a multi-byte sequence
  Overlong,   // a character in more bytes than it needs
  Surrogate,  // U+D800..U+DFFF, which UTF-8 may not carry
  TooLarge,   // above U+10FFFF
  ZeroByte,   // U+0000: it would end the Johab string
  NoJohab,    // a valid character with no Johab code in the fonts
};

// The first fault of a conversion: where its sequence starts and, once the
// sequence has been decoded, the character it names.
struct Failure {
  Fault fault = Fault::None;
  std::size_t at = 0;
  char32_t cp = 0;
};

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

constexpr bool isSyllable(char32_t cp) { return cp >= 0xAC00 && cp <= 0xD7A3; }

// Thrown only during constant evaluation, where it stops the compile.
struct NotJohab {
  const char* why;
};

// One character decoded from the front of a byte run.
struct Decoded {
  char32_t cp = 0;
  std::size_t len = 0;  // bytes it took; 0 with a fault
  Fault fault = Fault::None;
};

// Strict UTF-8 (RFC 3629): shortest form only, no surrogates, nothing above
// U+10FFFF. `Byte` is char or char8_t, so that literals and run-time text
// share this one decoder. n >= 1.
template <class Byte>
constexpr Decoded decodeOne(const Byte* s, std::size_t n) {
  const unsigned b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1, b0 == 0 ? Fault::ZeroByte : Fault::None};
  std::size_t len;
  char32_t cp;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07;
  } else {
    return {b0, 0, Fault::BadByte};  // a continuation byte, or F5..FF
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= n) return {0, 0, Fault::Truncated};
    const unsigned b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return {0, 0, Fault::BadByte};
    cp = cp << 6 | (b & 0x3F);
  }
  constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[len]) return {cp, 0, Fault::Overlong};
  if (cp >= 0xD800 && cp <= 0xDFFF) return {cp, 0, Fault::Surrogate};
  if (cp > 0x10FFFF) return {cp, 0, Fault::TooLarge};
  return {cp, len, Fault::None};
}

}  // namespace detail

// The Johab code of one precomposed syllable U+AC00..U+D7A3 (anything else
// throws, which stops a compile-time use).
constexpr unsigned syllableCode(char32_t cp) {
  if (!detail::isSyllable(cp)) throw detail::NotJohab{"not a precomposed Hangul syllable"};
  unsigned s = unsigned(cp - 0xAC00);
  unsigned l = s / (21 * 28), v = s / 28 % 21, t = s % 28;
  unsigned fin = t == 0 ? detail::kFillFinal : detail::finalField(t);
  return 0x8000u | (l + 2) << 10 | unsigned(detail::kVowelField[v]) << 5 | fin;
}

// Converts n bytes of UTF-8, handing each Johab byte to put(char), up to the
// first fault, which it returns (Fault::None when all n converted).
template <class Byte, class Put>
constexpr Failure convert(const Byte* s, std::size_t n, Put put) {
  std::size_t i = 0;
  while (i < n) {  // every step takes at least one byte or returns
    detail::Decoded d = detail::decodeOne(s + i, n - i);
    if (d.fault != Fault::None) return {d.fault, i, d.cp};
    if (d.cp < 0x80) {
      put(char(d.cp));
    } else if (detail::isSyllable(d.cp)) {
      unsigned code = syllableCode(d.cp);
      put(char(code >> 8));
      put(char(code & 0xFF));
    } else {
      return {Fault::NoJohab, i, d.cp};
    }
    i += d.len;
  }
  return {};
}

// The Johab string of a UTF-8 literal, made at compile time; a character
// without a Johab code or malformed UTF-8 stops the compile.
template <std::size_t N>
consteval String<N> encode(const char8_t (&utf8)[N]) {
  String<N> out;
  if (utf8[N - 1] != 0) throw detail::NotJohab{"not a zero-terminated literal"};
  // The literal's terminator is not text.
  Failure f = convert(utf8, N - 1, [&out](char c) { out.bytes[out.len++] = c; });
  switch (f.fault) {
    case Fault::None: break;
    case Fault::NoJohab: throw detail::NotJohab{"only ASCII and Hangul syllables are allowed"};
    case Fault::ZeroByte: throw detail::NotJohab{"a zero byte would end the Johab string"};
    case Fault::Truncated: throw detail::NotJohab{"truncated UTF-8 sequence"};
    default: throw detail::NotJohab{"bad UTF-8 sequence"};
  }
  out.bytes[out.len] = 0;
  return out;
}

// The run-time conversion: all of the text, or the first fault.
struct Result {
  std::string bytes;  // the Johab string, without its terminating zero; empty on a fault
  Failure failure;

  bool ok() const { return failure.fault == Fault::None; }
  // One line for a person, e.g. "U+4E00 at byte 12 has no Johab code".
  std::string message() const;
};

// Converts UTF-8 text read at run time to a Johab string, or names its first
// fault; touches nothing else.
Result fromUtf8(std::string_view utf8);

}  // namespace johab
