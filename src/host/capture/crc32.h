// CRC-32 (IEEE 802.3, the one of zip and PNG) for frame checksums.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {
// Continues `crc` (0 to start) over the bytes.
std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t crc = 0);
// The same with the table method alone, the reference for the fast path.
std::uint32_t crc32Tables(const void* data, std::size_t size, std::uint32_t crc = 0);
}  // namespace host
