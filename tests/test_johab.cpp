// The compile-time UTF-8 to Johab conversion, checked against the C
// library's own JOHAB converter.
#include <vgademo/johab.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "support/iconv_johab.h"

namespace {

using testing_support::iconvJohab;

// Valid for U+0800 to U+FFFF, which covers every syllable the tests pass in. For U+AC00 the top
// four bits Ah give EAh, the middle six 30h give B0h and the low six 0 give 80h.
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
  // Public and held by value, as a class type used as a template argument requires. N counts the
  // closing zero, so the array passed to encode has the shape of the literal itself.
  char8_t s[N] = {};
  // Left implicit so that Encodable<u8"..."> can take a bare literal and deduce N from it.
  constexpr Lit(const char8_t (&a)[N]) {
    for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
  }
};
// The size stands as a template argument, so encode has to run during compilation. If it cannot
// finish there, the requirement fails and the concept is false.
template <Lit L>
concept Encodable = requires {
  typename std::integral_constant<std::size_t, johab::encode(L.s).size()>;
};

inline constexpr auto kHello = johab::encode(u8"안녕하세요, 여러분!");
const char* const kHelloBytes = kHello.c_str();  // static storage

}  // namespace

TEST(Johab, WorkedCodesAreExact) {
  // The fields are five bits each below a set top bit: 8000h | 2 << 10 | 3 << 5 | 2 is 8862h. A
  // syllable without a final consonant has 1 in the last field, not 0, as the next check shows.
  static_assert(johab::syllableCode(U'각') == 0x8862);  // fields 2, 3, 2
  static_assert(johab::syllableCode(U'가') == 0x8861);  // fields 2, 3, 1
  static_assert(johab::syllableCode(U'한') == 0xD065);  // fields 20, 3, 5
  constexpr auto s = johab::encode(u8"가A");
  // Two bytes for the syllable and one for the letter; the closing zero is not counted.
  static_assert(s.size() == 3);
  EXPECT_EQ(std::string(s.c_str()), (std::string{char(0x88), char(0x61), 'A'}));
}

TEST(Johab, EverySyllableMatchesIconv) {
  int mismatches = 0;
  for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
    unsigned code = johab::syllableCode(cp);
    std::string want = iconvJohab(utf8Of(cp));
    // Has to stop the test, because the next line reads both bytes.
    ASSERT_EQ(want.size(), 2u) << "iconv cannot convert U+" << std::hex << unsigned(cp);
    // High byte first. Without the cast to unsigned char, a signed char of 88h would extend its
    // sign over the upper bits of the sum.
    unsigned got = unsigned((unsigned char)want[0]) << 8 | (unsigned char)want[1];
    if (got != code) ++mismatches;
    EXPECT_EQ(code, got) << "U+" << std::hex << unsigned(cp);
    // Gives up after the eleventh mismatch, so that a systematic error does not report all 11,172
    // syllables.
    if (mismatches > 10) break;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Johab, MixedAsciiAndHangulMatchIconv) {
  const std::string utf8 = reinterpret_cast<const char*>(u8"안녕하세요, 여러분!");
  EXPECT_EQ(std::string(kHelloBytes, kHello.size()), iconvJohab(utf8));
  // Together with the size-bounded comparison above, this shows that no zero lies inside the text
  // and that one follows it directly.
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
  // Guards the refusals below: were the concept false for everything, they would all hold for the
  // wrong reason.
  static_assert(Encodable<u8"abc 가힣">);
  static_assert(!Encodable<u8"é">);   // Latin letter
  static_assert(!Encodable<u8"ㄱ">);  // a bare jamo, not a syllable
  static_assert(!Encodable<u8"漢">);  // Hanja
  static_assert(!Encodable<u8"😀">);   // four-byte sequence
  SUCCEED();
}

// --- The run-time conversion -------------------------------------------------

namespace {

struct FromUtf8Case {
  const char* name;
  std::string utf8;
  std::string johab;  // on success
  johab::Fault fault;
  // Offset of the first byte of the faulty sequence, not of the byte that breaks it:
  // MissingContinuation expects 0 although the wrong byte is at 2.
  std::size_t at;
  const char* message;  // on a fault
};

const std::string kGa = {char(0x88), char(0x61)};  // 가
const std::string kHieut = {char(0xD3), char(0xBD)};  // 힣

// Names become part of the test names, so they must be unique and hold only letters, digits or
// underscores. OverlongFourBytes decodes to U+AC00, which has a code, and must still be refused
// for its length. Hanja follows four three-byte syllables, hence offset 12.
const FromUtf8Case kFromUtf8Cases[] = {
    {"Empty", "", "", johab::Fault::None, 0, nullptr},
    {"Ascii", "Hi, 5x9!\n\t~", "Hi, 5x9!\n\t~", johab::Fault::None, 0, nullptr},
    {"FirstAndLastSyllable", "\xEA\xB0\x80 \xED\x9E\xA3", kGa + " " + kHieut, johab::Fault::None, 0, nullptr},
    {"StrayContinuation", "ab\x80", "", johab::Fault::BadByte, 2, "invalid UTF-8 at byte 2"},
    {"ByteFF", "\xFF", "", johab::Fault::BadByte, 0, "invalid UTF-8 at byte 0"},
    {"LeadF5", "x\xF5\x80\x80\x80", "", johab::Fault::BadByte, 1, "invalid UTF-8 at byte 1"},
    {"MissingContinuation", "\xEA\xB0" "A", "", johab::Fault::BadByte, 0, "invalid UTF-8 at byte 0"},
    {"TruncatedAtEnd", "\xEA\xB0\x80\xEA\xB0", "", johab::Fault::Truncated, 3,
     "UTF-8 sequence at byte 3 is cut off by the end of the text"},
    {"TruncatedLeadOnly", "\xF0", "", johab::Fault::Truncated, 0,
     "UTF-8 sequence at byte 0 is cut off by the end of the text"},
    {"OverlongSlash", "a\xC0\xAF", "", johab::Fault::Overlong, 1, "overlong UTF-8 for U+002F at byte 1"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", "", johab::Fault::Overlong, 0, "overlong UTF-8 for U+002F at byte 0"},
    {"OverlongFourBytes", "\xF0\x8A\xB0\x80", "", johab::Fault::Overlong, 0, "overlong UTF-8 for U+AC00 at byte 0"},
    {"Surrogate", "\xED\xA0\x80", "", johab::Fault::Surrogate, 0, "surrogate U+D800 at byte 0 is not a character"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", "", johab::Fault::TooLarge, 0, "UTF-8 at byte 0 is beyond U+10FFFF"},
    {"EmbeddedZero", std::string("ab\0c", 4), "", johab::Fault::ZeroByte, 2,
     "U+0000 at byte 2 would end the Johab string"},
    {"Hanja", "\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xE4\xB8\x80", "", johab::Fault::NoJohab, 12,
     "U+4E00 at byte 12 has no Johab code"},
    {"BareJamo", "\xE3\x84\xB1", "", johab::Fault::NoJohab, 0, "U+3131 at byte 0 has no Johab code"},
    {"Latin", "caf\xC3\xA9", "", johab::Fault::NoJohab, 3, "U+00E9 at byte 3 has no Johab code"},
    {"Emoji", "\xF0\x9F\x98\x80", "", johab::Fault::NoJohab, 0, "U+1F600 at byte 0 has no Johab code"},
    {"LastCodePoint", "\xF4\x8F\xBF\xBF", "", johab::Fault::NoJohab, 0, "U+10FFFF at byte 0 has no Johab code"},
};

class FromUtf8 : public ::testing::TestWithParam<FromUtf8Case> {};

// Each case by its name alone: the test's listed name then holds no bytes
// of the case's strings, which differ from build to build.
void PrintTo(const FromUtf8Case& c, std::ostream* os) { *os << c.name; }

}  // namespace

TEST_P(FromUtf8, ConvertsOrNamesTheFirstFault) {
  const FromUtf8Case& c = GetParam();
  johab::Result r = johab::fromUtf8(c.utf8);
  EXPECT_EQ(r.failure.fault, c.fault);
  // Branches on the expected fault, so the null message of a successful case is never compared.
  if (c.fault == johab::Fault::None) {
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, c.johab);
  } else {
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.bytes.empty()) << "no partial text on a fault";
    EXPECT_EQ(r.failure.at, c.at);
    EXPECT_EQ(r.message(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Johab, FromUtf8, ::testing::ValuesIn(kFromUtf8Cases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Johab, RunTimeAndCompileTimeAgreeOnEverySyllable) {
  std::string all;
  for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) all += utf8Of(cp);
  johab::Result r = johab::fromUtf8(all);
  ASSERT_TRUE(r.ok()) << r.message();
  // Two bytes for each of 11,172 syllables, 22,344 in all; checked first because the loop indexes
  // by position.
  ASSERT_EQ(r.bytes.size(), 2u * (0xD7A3 - 0xAC00 + 1));
  for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
    std::size_t i = 2 * std::size_t(cp - 0xAC00);
    unsigned got = unsigned((unsigned char)r.bytes[i]) << 8 | (unsigned char)r.bytes[i + 1];
    ASSERT_EQ(got, johab::syllableCode(cp)) << "U+" << std::hex << unsigned(cp);
  }
  const std::string mixed = reinterpret_cast<const char*>(u8"안녕하세요, 여러분!");
  EXPECT_EQ(johab::fromUtf8(mixed).bytes, std::string(kHelloBytes, kHello.size()));
}

TEST(Johab, MalformedLiteralsDoNotCompile) {
  // The array length carries the text past the inner zero, so encode sees all of it.
  static_assert(!Encodable<u8"a\0b">);  // a zero would cut the string short
  // A char8_t literal cannot hold malformed UTF-8 except by escapes.
  static_assert(!Encodable<u8"\xC0\xAF">);
  static_assert(!Encodable<u8"\xED\xA0\x80">);
  static_assert(!Encodable<u8"\xEA\xB0">);
  // Shows that escapes as such are accepted: these three bytes are U+AC00, and the line above
  // lacks only the last.
  static_assert(Encodable<u8"\xEA\xB0\x80">);
  SUCCEED();
}
