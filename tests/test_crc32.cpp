#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/capture/crc32.h"

TEST(Crc32, KnownValues) {
  EXPECT_EQ(host::crc32("", 0), 0u);
  EXPECT_EQ(host::crc32("123456789", 9), 0xCBF43926u);
  std::vector<unsigned char> zeros(64000, 0);
  EXPECT_EQ(host::crc32(zeros.data(), zeros.size()), host::crc32Tables(zeros.data(), zeros.size()));
}

TEST(Crc32, FoldedPathAgreesWithTablesForEveryLengthAndStart) {
  std::mt19937 rng(7);
  std::vector<unsigned char> data(70000);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  for (std::size_t len = 0; len < 700; ++len)
    for (std::size_t off : {0, 1, 7}) {
      auto seed = static_cast<std::uint32_t>(rng());
      ASSERT_EQ(host::crc32(data.data() + off, len, seed), host::crc32Tables(data.data() + off, len, seed))
          << "length " << len << " offset " << off;
    }
  for (std::size_t len : {64000, 65536, 69999})
    EXPECT_EQ(host::crc32(data.data(), len), host::crc32Tables(data.data(), len));
  // Continuing over two halves equals one pass.
  EXPECT_EQ(host::crc32(data.data() + 1000, 5000, host::crc32(data.data(), 1000)), host::crc32(data.data(), 6000));
}
