#include "host/present/scale.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>  // SSE2 is part of x86-64; AVX2 is looked for at run time
#if defined(__GNUC__)
#define VGADEMO_HAVE_AVX2_PATH 1
#endif
#endif

#include "host/present/present.h"

namespace host {
namespace {

constexpr std::size_t kCachedOutputBytes = 512 * 1024;

inline std::uint32_t blend(std::uint32_t x, std::uint32_t y, std::uint32_t w) { return blendPixel(x, y, w); }

// The output rows are written with streaming stores: another process (the
// X server) reads them next, so holding them in this core's cache would only
// cost reading each line in before it is overwritten. Measured over the
// default run in a window, about a tenth less CPU than ordinary stores.

#if defined(__x86_64__)
template <bool kStream>
inline void store(std::uint32_t* at, __m128i v) {
  if constexpr (kStream) _mm_stream_si128(reinterpret_cast<__m128i*>(at), v);
  else _mm_store_si128(reinterpret_cast<__m128i*>(at), v);
}
#endif

// A row of n pixels, b mixed into a by w/256.
template <bool kStream>
void blendRow(const std::uint32_t* a, const std::uint32_t* b, unsigned w, std::uint32_t* dst, std::size_t n) {
  std::size_t x = 0;
#if defined(__x86_64__)
  for (; x < n && (reinterpret_cast<std::uintptr_t>(dst + x) & 15) != 0; ++x) dst[x] = blend(a[x], b[x], w);
  // Four pixels at a time, each component widened to 16 bits, where
  // 255 * 256 still fits.
  const __m128i wa = _mm_set1_epi16(short(256 - w)), wb = _mm_set1_epi16(short(w));
  const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
  for (; x + 4 <= n; x += 4) {
    __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb)), half);
    __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb)), half);
    store<kStream>(dst + x, _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
#endif
  for (; x < n; ++x) dst[x] = blend(a[x], b[x], w);
}

template <bool kStream>
void copyRow(const std::uint32_t* a, std::uint32_t* dst, std::size_t n) {
#if defined(__x86_64__)
  std::size_t x = 0;
  for (; x < n && (reinterpret_cast<std::uintptr_t>(dst + x) & 15) != 0; ++x) dst[x] = a[x];
  for (; x + 4 <= n; x += 4)
    store<kStream>(dst + x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)));
  for (; x < n; ++x) dst[x] = a[x];
#else
  std::memcpy(dst, a, n * 4);
#endif
}

// out[x] = row[first[x]] for a row of w output pixels.
void expandRow(const std::uint32_t* row, const std::uint16_t* first, std::uint32_t* out, std::size_t w) {
  for (std::size_t x = 0; x < w; ++x) out[x] = row[first[x]];
}

#ifdef VGADEMO_HAVE_AVX2_PATH
// The same by groups of eight output pixels: eight VGA pixels loaded from
// the group's first column and put in place by one permutation. The row
// must have 7 readable pixels past its end.
__attribute__((target("avx2"))) void expandRowAvx2(const std::uint32_t* row, const std::int32_t* base,
                                                   const std::int32_t* offset, std::uint32_t* out,
                                                   std::size_t w) {
  std::size_t x = 0;
  for (std::size_t g = 0; x + 8 <= w; x += 8, ++g) {
    __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base[g]));
    __m256i order = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offset + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permutevar8x32_epi32(from, order));
  }
  for (; x < w; ++x) out[x] = row[base[x / 8] + offset[x]];
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

void blendPixels(const std::uint32_t* a, const std::uint32_t* b, unsigned w, std::uint32_t* dst, std::size_t n,
                 bool stream) {
  if (stream) {
    blendRow<true>(a, b, w, dst, n);
#if defined(__x86_64__)
    _mm_sfence();
#endif
  } else {
    blendRow<false>(a, b, w, dst, n);
  }
}

std::vector<Scaler::Tap> Scaler::taps(int outSize, int vgaSize, int prescale) {
  std::vector<Tap> t;
  if (outSize < 1 || vgaSize < 1) return t;
  outSize = std::min(outSize, kMaxScaledSide);
  const std::int64_t k = std::clamp(prescale, 1, 64);
  const std::int64_t big = vgaSize * k;  // the blown-up picture's size
  t.resize(std::size_t(outSize));
  for (std::int64_t i = 0; i < outSize; ++i) {
    // The linear filter samples the blown-up picture at the output pixel's
    // centre, (i + 1/2) * big / outSize - 1/2 texels, in 1/256 texel steps.
    std::int64_t p = ((2 * i + 1) * big * 256 - outSize * 256) / (2 * std::int64_t(outSize));
    p = std::max<std::int64_t>(p, 0);
    std::int64_t t0 = std::min(p >> 8, big - 1), t1 = std::min(t0 + 1, big - 1);
    std::uint16_t a = std::uint16_t(t0 / k), b = std::uint16_t(t1 / k);
    t[std::size_t(i)] = {a, std::uint16_t(b == a ? 0 : p & 255)};
  }
  return t;
}

void Scaler::configure(int w, int h, int prescale) {
  std::vector<Tap> cols = taps(w, 320, prescale);
  rows_ = taps(h, 200, prescale);
  if (cols.empty() || rows_.empty()) cols.clear(), rows_.clear();
  colFirst_.clear();
  colBlends_.clear();
  groupBase_.clear();
  groupOffset_.clear();
  groupsFit_ = true;
  for (std::size_t x = 0; x < cols.size(); ++x) {
    colFirst_.push_back(cols[x].first);
    if (cols[x].weight) colBlends_.push_back({std::uint16_t(x), cols[x]});
    if (x % 8 == 0) groupBase_.push_back(cols[x].first);
    groupOffset_.push_back(cols[x].first - groupBase_.back());
    groupsFit_ = groupsFit_ && groupOffset_.back() < 8;
  }
  identity_ = colFirst_.size() == 320 && colBlends_.empty();
  for (std::size_t x = 0; identity_ && x < colFirst_.size(); ++x) identity_ = colFirst_[x] == x;
  for (auto& r : scaledRows_) r.assign(colFirst_.size(), 0);
}

namespace {

bool uses(const Scaler::Tap& r, const std::bitset<200>& changed) {
  return changed[r.first] || (r.weight && changed[r.first + 1u]);
}

}  // namespace

std::vector<std::pair<int, int>> Scaler::bands(const std::bitset<200>& changed) const {
  std::vector<std::pair<int, int>> b;
  for (int y = 0; y < height(); ++y) {
    if (!uses(rows_[std::size_t(y)], changed)) continue;
    if (!b.empty() && b.back().second == y) ++b.back().second;
    else b.emplace_back(y, y + 1);
  }
  return b;
}

void Scaler::scale(const UC* video, const UC* dac, std::uint32_t* out, std::ptrdiff_t pitchBytes,
                   const std::bitset<200>* changed) {
  const std::size_t w = colFirst_.size();
  if (w == 0) return;
  std::uint32_t lut[256];
  dacToArgb(dac, lut);
  // Only the output is larger than a cache: each VGA row is scaled
  // horizontally once, into one of two small buffers, as the output rows
  // come to need it.
  scaledRow_[0] = scaledRow_[1] = -1;
  auto scaled = [&](int y) -> const std::uint32_t* {
    std::uint32_t* dst = scaledRows_[y & 1].data();
    if (scaledRow_[y & 1] == y) return dst;
    scaledRow_[y & 1] = y;
    const UC* from = video + 320 * y;
    if (identity_) {  // one output column per VGA column: the row is the output
      for (int x = 0; x < 320; ++x) dst[x] = lut[from[x]];
      return dst;
    }
    alignas(32) std::uint32_t row[320 + 8];  // 7 pixels of margin for the vector path
    for (int x = 0; x < 320; ++x) row[x] = lut[from[x]];
    std::fill(row + 320, row + 328, 0u);
#ifdef VGADEMO_HAVE_AVX2_PATH
    if (kHaveAvx2 && groupsFit_)
      expandRowAvx2(row, groupBase_.data(), groupOffset_.data(), dst, w);
    else
#endif
      expandRow(row, colFirst_.data(), dst, w);
    for (const Blend& b : colBlends_) dst[b.x] = blend(row[b.tap.first], row[b.tap.first + 1], b.tap.weight);
    return dst;
  };
  // An output that fits in this core's caches is written there: streaming
  // its few rows to memory costs more than the X server's reading them from
  // the cache.
  const bool stream = w * rows_.size() * 4 > kCachedOutputBytes;
  auto* line = reinterpret_cast<UC*>(out);
  for (const Tap& r : rows_) {
    if (changed && !uses(r, *changed)) {
      line += pitchBytes;
      continue;
    }
    const std::uint32_t* a = scaled(r.first);
    auto* to = reinterpret_cast<std::uint32_t*>(line);
    if (r.weight == 0) stream ? copyRow<true>(a, to, w) : copyRow<false>(a, to, w);
    else stream ? blendRow<true>(a, scaled(r.first + 1), r.weight, to, w)
                : blendRow<false>(a, scaled(r.first + 1), r.weight, to, w);
    line += pitchBytes;
  }
#if defined(__x86_64__)
  _mm_sfence();  // the streamed rows are in memory before the X server is told
#endif
}

}  // namespace host
