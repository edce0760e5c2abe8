// CRC-32 (IEEE 802.3, the one of zip and PNG) for frame checksums.
#pragma once
#include <cstddef>
#include <cstdint>

#include <vgademo/types.h>

namespace host {
// Continues `crc` (0 to start) over the bytes.
std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t crc = 0);
// The same with the table method alone, the reference for the fast path.
std::uint32_t crc32Tables(const void* data, std::size_t size, std::uint32_t crc = 0);

// The CRC-32 of one screen after another, where most screens differ from
// the one before in a few rows or not at all: the checksum is kept per block
// of rows, only the blocks that changed are taken again, and the blocks'
// checksums are joined into the screen's.
class ScreenCrc {
 public:
  // The CRC-32 of the kScreenBytes bytes at `screen`.
  std::uint32_t operator()(const UC* screen);

  static constexpr int kBlockBytes = 4 * kScreenW;
  static constexpr int kBlocks = kScreenBytes / kBlockBytes;
  static_assert(kBlocks * kBlockBytes == kScreenBytes);

 private:
  bool have_ = false;
  std::uint32_t crc_ = 0;
  std::uint32_t blockCrc_[kBlocks];
  UC last_[kScreenBytes];
};
}  // namespace host
