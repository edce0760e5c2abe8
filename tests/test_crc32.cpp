/*
 * Holds host::crc32 and host::ScreenCrc to host::crc32Tables, the reference that nearly every
 * check compares with; two literal values pin the checksum itself. The random bytes come from
 * generators with fixed seeds, so a failing length or change comes back on the next run. ScreenCrc
 * is driven through a chain of screens, each made by altering the one before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "host/script/crc32.h"

TEST(Crc32, KnownValues) {
  EXPECT_EQ(host::crc32("", 0), 0u);
  EXPECT_EQ(host::crc32("123456789", 9), 0xCBF43926u);
  std::vector<unsigned char> zeros(kScreenBytes, 0);
  EXPECT_EQ(host::crc32(zeros.data(), zeros.size()), host::crc32Tables(zeros.data(), zeros.size()));
}

TEST(Crc32, FoldedPathAgreesWithTablesForEveryLengthAndStart) {
  std::mt19937 rng(7);
  std::vector<unsigned char> data(70000);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  // Short lengths meet starts of 0, 1 and 7 bytes, so both the tail left after whole blocks and an
  // unaligned start are covered.
  for (std::size_t len = 0; len < 700; ++len)
    for (std::size_t off : {0, 1, 7}) {
      // A fresh starting value for each case checks that a running checksum is carried in
      // correctly, not just the default start.
      auto seed = static_cast<std::uint32_t>(rng());
      ASSERT_EQ(host::crc32(data.data() + off, len, seed), host::crc32Tables(data.data() + off, len, seed))
          << "length " << len << " offset " << off;
    }
  for (std::size_t len : {std::size_t(kScreenBytes), std::size_t(65536), std::size_t(69999)})
    EXPECT_EQ(host::crc32(data.data(), len), host::crc32Tables(data.data(), len));
  // Continuing over two halves equals one pass.
  EXPECT_EQ(host::crc32(data.data() + 1000, 5000, host::crc32(data.data(), 1000)), host::crc32(data.data(), 6000));
}

// One screen after another, changed as frames change: not at all, one byte
// at either end or at a block's edge, a band of rows, bytes scattered over
// every block, the whole screen, and back to an earlier screen. Each
// checksum must equal the one taken over the whole screen.
TEST(ScreenCrc, EqualsTheWholeScreensChecksumAfterEveryKindOfChange) {
  std::mt19937 rng(11);
  std::vector<UC> screen(kScreenBytes);
  for (auto& b : screen) b = UC(rng());
  // Copied before any change is applied, since the last change restores the screen from it by
  // reference.
  const std::vector<UC> first = screen;
  struct Change {
    const char* name;
    std::function<void(std::vector<UC>&, std::mt19937&)> apply;
  };
  const Change changes[] = {
      {"none", [](std::vector<UC>&, std::mt19937&) {}},
      {"first byte", [](std::vector<UC>& s, std::mt19937&) { s[0] ^= 1; }},
      {"last byte", [](std::vector<UC>& s, std::mt19937&) { s[kScreenBytes - 1] ^= 0x80; }},
      {"both sides of a block edge", [](std::vector<UC>& s, std::mt19937&) {
         // Adding 3 or 5 alters a byte even when it wraps past 255.
         s[host::ScreenCrc::kBlockBytes - 1] += 3;
         s[host::ScreenCrc::kBlockBytes] += 5;
       }},
      {"rows 60..131", [](std::vector<UC>& s, std::mt19937& r) {
         for (int i = 60 * kScreenW; i < 132 * kScreenW; ++i) s[size_t(i)] = UC(r());
       }},
      {"one byte in every block", [](std::vector<UC>& s, std::mt19937& r) {
         // The XOR value is 1 to 255, never 0, so each block really changes.
         for (std::size_t b = 0; b < std::size_t(host::ScreenCrc::kBlocks); ++b)
           s[b * host::ScreenCrc::kBlockBytes + r() % host::ScreenCrc::kBlockBytes] ^= UC(1 + r() % 255);
       }},
      {"everything", [](std::vector<UC>& s, std::mt19937& r) {
         for (auto& b : s) b = UC(r());
       }},
      {"all zero", [](std::vector<UC>& s, std::mt19937&) { std::fill(s.begin(), s.end(), UC(0)); }},
      {"back to the first", [&first](std::vector<UC>& s, std::mt19937&) { s = first; }},
  };
  // One object sees every screen, so a result wrongly kept from an earlier call shows as a
  // mismatch.
  host::ScreenCrc crc;
  EXPECT_EQ(crc(screen.data()), host::crc32Tables(screen.data(), screen.size())) << "first screen";
  // From the second round on, "none" follows the restored first screen.
  for (int round = 0; round < 3; ++round)
    for (const Change& c : changes) {
      c.apply(screen, rng);
      ASSERT_EQ(crc(screen.data()), host::crc32Tables(screen.data(), screen.size())) << c.name << ", round " << round;
    }
}
