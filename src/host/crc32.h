// CRC-32 (IEEE 802.3, the one of zip and PNG) for frame checksums.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {
std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t crc = 0);
}
