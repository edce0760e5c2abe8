// CRC-32 as zip and PNG have it (reflected, polynomial 04C11DB7h). A frame
// trace takes the checksum of every changed frame, 64 KB seventy times per
// second of PC time, so on processors with carry-less multiplication the bulk
// is folded 64 bytes at a time (256 with 512-bit registers); elsewhere, and
// for the tail, eight tables take eight bytes per step.
#include "host/script/crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace host {
namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables makeTables() {
  Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (int s = 1; s < 8; ++s)
    for (int i = 0; i < 256; ++i) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  return t;
}

constexpr Tables kTables = makeTables();

// Joining CRC(A) and CRC(B) into CRC(AB) takes CRC(A) on through |B| zero
// bytes, with no conditioning: in the reflected representation a
// multiplication by x^(8|B|) mod P, a linear map of the 32 bits. For blocks of
// one fixed length it is four table look-ups, one per byte.
constexpr Tables makeShiftTables(int zeroBytes) {
  std::array<std::uint32_t, 32> basis{};
  for (int j = 0; j < 32; ++j) {
    std::uint32_t c = 1u << j;
    for (int n = 0; n < zeroBytes; ++n) c = kTables[0][c & 0xFF] ^ (c >> 8);
    basis[j] = c;
  }
  Tables t{};  // the first four hold the map of each byte of the value
  for (int k = 0; k < 4; ++k)
    for (int b = 1; b < 256; ++b) t[k][b] = t[k][b & (b - 1)] ^ basis[8 * k + __builtin_ctz(unsigned(b))];
  return t;
}

constexpr Tables kBlockShift = makeShiftTables(ScreenCrc::kBlockBytes);

std::uint32_t shiftOverBlock(std::uint32_t c) {
  return kBlockShift[0][c & 0xFF] ^ kBlockShift[1][(c >> 8) & 0xFF] ^ kBlockShift[2][(c >> 16) & 0xFF] ^
         kBlockShift[3][c >> 24];
}

// State in, state out (no inversions here).
std::uint32_t bytewise(std::uint32_t crc, const unsigned char* p, std::size_t size) {
  while (size >= 8) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    lo ^= crc;  // little-endian hosts
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
          kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
          kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
    p += 8;
    size -= 8;
  }
  while (size--) crc = kTables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)
// Folding with carry-less products: four 128-bit lanes are multiplied by
// x^(512+-64) mod P and added to the next 64 bytes, then folded to one lane,
// reduced to 64 bits and brought to 32 by Barrett reduction. Takes n >= 64,
// a multiple of 16.
#define VGA_CLMUL __attribute__((target("pclmul,sse4.1")))

VGA_CLMUL inline __m128i load(const unsigned char* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

VGA_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The four lanes of the last 64 bytes folded, and the rest (n < 64, a
// multiple of 16) still to come.
VGA_CLMUL std::uint32_t reduce(__m128i x0, __m128i x1, __m128i x2, __m128i x3, const unsigned char* p,
                               std::size_t n);

VGA_CLMUL std::uint32_t folded(std::uint32_t crc, const unsigned char* p, std::size_t n) {
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(crc)));
  __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
  p += 64;
  n -= 64;
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  while (n >= 64) {
    x0 = fold(x0, k1k2, load(p));
    x1 = fold(x1, k1k2, load(p + 16));
    x2 = fold(x2, k1k2, load(p + 32));
    x3 = fold(x3, k1k2, load(p + 48));
    p += 64;
    n -= 64;
  }
  return reduce(x0, x1, x2, x3, p, n);
}

VGA_CLMUL std::uint32_t reduce(__m128i x0, __m128i x1, __m128i x2, __m128i x3, const unsigned char* p,
                               std::size_t n) {
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  x0 = fold(x0, k3k4, x1);
  x0 = fold(x0, k3k4, x2);
  x0 = fold(x0, k3k4, x3);
  while (n >= 16) {
    x0 = fold(x0, k3k4, load(p));
    p += 16;
    n -= 16;
  }
  // 128 bits to 64.
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  __m128i t = _mm_xor_si128(_mm_clmulepi64_si128(x0, k3k4, 0x10), _mm_srli_si128(x0, 8));
  __m128i hi = _mm_srli_si128(t, 4);
  t = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(t, mask32), _mm_set_epi64x(0, 0x163cd6124), 0x00), hi);
  // Barrett reduction to 32 bits.
  const __m128i poly = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
  __m128i u = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x10);
  u = _mm_clmulepi64_si128(_mm_and_si128(u, mask32), poly, 0x00);
  return std::uint32_t(_mm_extract_epi32(_mm_xor_si128(u, t), 1));
}

// The same with 512-bit registers, four lanes each: sixteen lanes, 256
// bytes per step (x^(2048+-32) mod P), then one register of four lanes,
// then the path above. Takes n >= 256, a multiple of 16.
#define VGA_CLMUL512 __attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1")))

VGA_CLMUL512 inline __m512i load512(const unsigned char* q) { return _mm512_loadu_si512(q); }

VGA_CLMUL512 inline __m512i fold512(__m512i x, __m512i k, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11),
                                   next, 0x96);  // a ^ b ^ c
}

VGA_CLMUL512 std::uint32_t folded512(std::uint32_t crc, const unsigned char* p, std::size_t n) {
  __m512i z0 = _mm512_xor_si512(load512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(int(crc))));
  __m512i z1 = load512(p + 64), z2 = load512(p + 128), z3 = load512(p + 192);
  p += 256;
  n -= 256;
  // (GCC 12's broadcast and extract intrinsics warn about their own
  // undefined operands: the constants are spelt out and the lanes stored.)
  const __m512i k2048 = _mm512_set_epi64(0x1322d1430, 0x11542778a, 0x1322d1430, 0x11542778a, 0x1322d1430,
                                         0x11542778a, 0x1322d1430, 0x11542778a);
  while (n >= 256) {
    z0 = fold512(z0, k2048, load512(p));
    z1 = fold512(z1, k2048, load512(p + 64));
    z2 = fold512(z2, k2048, load512(p + 128));
    z3 = fold512(z3, k2048, load512(p + 192));
    p += 256;
    n -= 256;
  }
  const __m512i k512 = _mm512_set_epi64(0x1c6e41596, 0x154442bd4, 0x1c6e41596, 0x154442bd4, 0x1c6e41596,
                                        0x154442bd4, 0x1c6e41596, 0x154442bd4);
  z0 = fold512(z0, k512, z1);
  z0 = fold512(z0, k512, z2);
  z0 = fold512(z0, k512, z3);
  while (n >= 64) {
    z0 = fold512(z0, k512, load512(p));
    p += 64;
    n -= 64;
  }
  alignas(64) unsigned char lanes[64];
  _mm512_store_si512(lanes, z0);
  return reduce(load(lanes), load(lanes + 16), load(lanes + 32), load(lanes + 48), p, n);
}

bool haveClmul512() {
  static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq") &&
                           __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return have;
}

bool haveClmul() {
  static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return have;
}
#endif

}  // namespace

std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t crc) {
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
#if defined(__x86_64__)
  if (size >= 64 && haveClmul()) {
    std::size_t bulk = size & ~std::size_t(15);
    crc = bulk >= 256 && haveClmul512() ? folded512(crc, p, bulk) : folded(crc, p, bulk);
    p += bulk;
    size -= bulk;
  }
#endif
  return ~bytewise(crc, p, size);
}

std::uint32_t crc32Tables(const void* data, std::size_t size, std::uint32_t crc) {
  return ~bytewise(~crc, static_cast<const unsigned char*>(data), size);
}

std::uint32_t ScreenCrc::operator()(const UC* screen) {
  bool changed = !have_;
  for (int b = 0; b < kBlocks; ++b) {
    const UC* now = screen + b * kBlockBytes;
    UC* before = last_ + b * kBlockBytes;
    if (have_ && std::memcmp(now, before, kBlockBytes) == 0) continue;
    std::memcpy(before, now, kBlockBytes);
    blockCrc_[b] = crc32(now, kBlockBytes);
    changed = true;
  }
  have_ = true;
  if (changed) {
    std::uint32_t c = blockCrc_[0];
    for (int b = 1; b < kBlocks; ++b) c = shiftOverBlock(c) ^ blockCrc_[b];
    crc_ = c;
  }
  return crc_;
}

}  // namespace host
