// The compile-time UTF-8 to Johab conversion, checked against the C
// library's own JOHAB converter.
#include "text/johab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "support/iconv_johab.h"

namespace {

using testing_support::iconvJohab;

std::string utf8Of(char32_t cp) {  // three-byte sequences only
  std::string s;
  s += char(0xE0 | (cp >> 12));
  s += char(0x80 | ((cp >> 6) & 0x3F));
  s += char(0x80 | (cp & 0x3F));
  return s;
}

// A literal as a template argument, so that a failing conversion can be
// observed as a constraint that is not satisfied instead of a hard error.
template <std::size_t N>
struct Lit {
  char8_t s[N] = {};
  constexpr Lit(const char8_t (&a)[N]) {
    for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
  }
};
template <Lit L>
concept Encodable = requires {
  typename std::integral_constant<std::size_t, johab::encode(L.s).size()>;
};

inline constexpr auto kHello = johab::encode(u8"안녕하세요, 여러분!");
const char* const kHelloBytes = kHello.c_str();  // static storage

}  // namespace

TEST(Johab, WorkedCodesAreExact) {
  static_assert(johab::syllableCode(U'각') == 0x8862);  // fields 2, 3, 2
  static_assert(johab::syllableCode(U'가') == 0x8861);  // fields 2, 3, 1
  static_assert(johab::syllableCode(U'한') == 0xD065);  // fields 20, 3, 5
  constexpr auto s = johab::encode(u8"가A");
  static_assert(s.size() == 3);
  EXPECT_EQ(std::string(s.c_str()), (std::string{char(0x88), char(0x61), 'A'}));
}

TEST(Johab, EverySyllableMatchesIconv) {
  int mismatches = 0;
  for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
    unsigned code = johab::syllableCode(cp);
    std::string want = iconvJohab(utf8Of(cp));
    ASSERT_EQ(want.size(), 2u) << "iconv cannot convert U+" << std::hex << unsigned(cp);
    unsigned got = unsigned((unsigned char)want[0]) << 8 | (unsigned char)want[1];
    if (got != code) ++mismatches;
    EXPECT_EQ(code, got) << "U+" << std::hex << unsigned(cp);
    if (mismatches > 10) break;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Johab, MixedAsciiAndHangulMatchIconv) {
  const std::string utf8 = reinterpret_cast<const char*>(u8"안녕하세요, 여러분!");
  EXPECT_EQ(std::string(kHelloBytes, kHello.size()), iconvJohab(utf8));
  EXPECT_EQ(std::strlen(kHelloBytes), kHello.size());

  constexpr auto mixed = johab::encode(u8"ASCII ~!@#$%^&*()_+{}|:\"<>? 한글 123 똠방각하 꿹 힣.");
  const std::string m =
      reinterpret_cast<const char*>(u8"ASCII ~!@#$%^&*()_+{}|:\"<>? 한글 123 똠방각하 꿹 힣.");
  EXPECT_EQ(std::string(mixed.c_str()), iconvJohab(m));

  constexpr auto empty = johab::encode(u8"");
  static_assert(empty.size() == 0);
  EXPECT_EQ(empty.c_str()[0], '\0');
}

TEST(Johab, AnythingButAsciiAndSyllablesDoesNotCompile) {
  static_assert(Encodable<u8"abc 가힣">);
  static_assert(!Encodable<u8"é">);   // Latin letter
  static_assert(!Encodable<u8"ㄱ">);  // a bare jamo, not a syllable
  static_assert(!Encodable<u8"漢">);  // Hanja
  static_assert(!Encodable<u8"😀">);   // four-byte sequence
  SUCCEED();
}
