// The indexed PNG file of a frame, put together in the host core, which
// every front end has (the page's build too, which has no zlib): the
// chunks around pixels compressed elsewhere, and a whole file whose pixels
// are stored in deflate's uncompressed blocks.
//
// Either way the file is the capture tool's picture: 8 bits, the pixel
// indices as given, the DAC's 256 entries widened from 6 bits to 8 as the
// palette (host::dac6to8), no other chunk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vgademo/types.h>

namespace host {

// Signature, IHDR, PLTE, the one IDAT holding `idat` (a zlib stream, `crc`
// the CRC-32 of "IDAT" and its bytes) and IEND. Throws std::bad_alloc.
std::vector<UC> indexedPngFile(int width, int height, const UC* dac6, const UC* idat, std::size_t idatSize,
                               std::uint32_t crc);

// The whole file with the rows (each behind filter byte 0) in stored
// deflate blocks of at most 65535 bytes, in a zlib stream with its
// Adler-32: 64 KB and a few hundred bytes for a frame, no compressor
// needed. Empty for a size outside 1..16384 on either side. Throws
// std::bad_alloc.
std::vector<UC> storedIndexedPng(const UC* pixels, int width, int height, const UC* dac6);

}  // namespace host
