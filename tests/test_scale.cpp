// The CPU's scaling of a frame into the window's 4:3 area, against a model
// that does the two steps literally: the frame blown up k times by
// repeating pixels, then sampled with a linear filter at each output pixel's
// centre, clamped at the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "host/present/layout.h"
#include "host/present/present.h"
#include "host/present/scale.h"

namespace {

struct Frame {
  std::vector<UC> video = std::vector<UC>(kScreenBytes);
  std::vector<UC> dac = std::vector<UC>(kPaletteBytes);
  explicit Frame(unsigned seed) {
    std::mt19937 rng(seed);
    for (UC& v : video) v = UC(rng());
    for (UC& c : dac) c = UC(rng() % 64);
  }
};

// The output pixel (x, y) of a w x h picture as the two steps make it.
std::uint32_t modelPixel(const Frame& f, int w, int h, int k, int x, int y) {
  static thread_local std::vector<std::uint32_t> cache;
  static thread_local const Frame* cached = nullptr;
  if (cached != &f) {
    cache.resize(kScreenBytes);
    host::frameToArgb(f.video.data(), f.dac.data(), cache.data());
    cached = &f;
  }
  auto texel = [&](int bx, int by) {  // the blown-up picture, clamped
    bx = std::clamp(bx, 0, 320 * k - 1);
    by = std::clamp(by, 0, 200 * k - 1);
    return cache[std::size_t(320 * (by / k) + bx / k)];
  };
  double px = (x + 0.5) * 320 * k / w - 0.5, py = (y + 0.5) * 200 * k / h - 0.5;
  int x0 = int(std::floor(px)), y0 = int(std::floor(py));
  double fx = px - x0, fy = py - y0;
  std::uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    auto c = [&](int bx, int by) { return double((texel(bx, by) >> shift) & 0xFF); };
    double top = c(x0, y0) * (1 - fx) + c(x0 + 1, y0) * fx;
    double bottom = c(x0, y0 + 1) * (1 - fx) + c(x0 + 1, y0 + 1) * fx;
    out |= std::uint32_t(std::lround(top * (1 - fy) + bottom * fy)) << shift;
  }
  return out;
}

int worstComponentError(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16, 24})
    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

TEST(Scaler, MatchesTheBlowUpThenLinearFilterAtEverySize) {
  Frame f(3);
  struct Size { int w, h; } sizes[] = {{960, 720}, {640, 480}, {1440, 1080}, {320, 240}, {333, 250},
                                      {1001, 751}, {100, 75}, {4, 3}, {1, 1}, {1280, 1000}};
  for (Size s : sizes) {
    int k = host::layoutFor(s.w, s.h).prescale;
    host::Scaler scaler;
    scaler.configure(s.w, s.h, k);
    ASSERT_EQ(scaler.width(), s.w);
    ASSERT_EQ(scaler.height(), s.h);
    std::vector<std::uint32_t> out(std::size_t(s.w) * std::size_t(s.h));
    scaler.scale(f.video.data(), f.dac.data(), out.data(), std::ptrdiff_t(s.w) * 4);
    int worst = 0, bad = 0;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        int e = worstComponentError(out[std::size_t(y) * std::size_t(s.w) + std::size_t(x)],
                                    modelPixel(f, s.w, s.h, k, x, y));
        worst = std::max(worst, e);
        bad += e > 2;
      }
    // Weights in 1/256 steps against exact ones: a component may be off by
    // a level or two, never more.
    EXPECT_LE(worst, 2) << s.w << "x" << s.h << " (" << bad << " pixels off by more)";
  }
}

// Every weight, every pair of component values: the vector blend equals the
// scalar one bit for bit, and the scalar one is the rounded mix. The rows
// start off a 16-byte boundary and end off a group of four, so that the
// scalar head and tail run too.
TEST(Scaler, VectorBlendEqualsTheScalarReferenceAtEveryWeight) {
  constexpr std::size_t n = 256 + 3;
  std::vector<std::uint32_t> a(n), b(n), out(n + 4);
  int wrong = 0, wrongReference = 0;
  for (unsigned w = 0; w < 256; ++w)
    for (unsigned ca = 0; ca < 256; ++ca) {
      for (std::size_t j = 0; j < n; ++j) {
        unsigned cb = unsigned(j) & 255;
        a[j] = 0xFF000000u | ca << 16 | (255 - ca) << 8 | (ca ^ 0x5Au);
        b[j] = 0xFF000000u | cb << 16 | (255 - cb) << 8 | (cb ^ 0xA5u);
      }
      for (bool stream : {false, true}) {
        std::uint32_t* dst = out.data() + 1 + (ca & 2);  // never 16-byte aligned
        host::blendPixels(a.data(), b.data(), w, dst, n, stream);
        for (std::size_t j = 0; j < n; ++j) {
          std::uint32_t want = host::blendPixel(a[j], b[j], w);
          if (dst[j] != want && ++wrong <= 5)
            ADD_FAILURE() << std::hex << a[j] << " " << b[j] << " w " << std::dec << w << ": " << std::hex
                          << dst[j] << " not " << want;
        }
      }
      for (std::size_t j = 0; j < n; ++j)
        for (int shift : {0, 8, 16}) {
          unsigned x = (a[j] >> shift) & 255, y = (b[j] >> shift) & 255;
          wrongReference += ((host::blendPixel(a[j], b[j], w) >> shift) & 255) != (x * (256 - w) + y * w + 128) / 256;
        }
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(wrongReference, 0);
}

TEST(Scaler, WholeMultiplesRepeatEachPixelExactly) {
  Frame f(5);
  std::vector<std::uint32_t> argb(kScreenBytes);
  host::frameToArgb(f.video.data(), f.dac.data(), argb.data());
  for (int k : {1, 2, 3}) {
    host::Scaler scaler;
    scaler.configure(320 * k, 200 * k, k);
    std::vector<std::uint32_t> out(std::size_t(kScreenBytes * k * k));
    scaler.scale(f.video.data(), f.dac.data(), out.data(), std::ptrdiff_t(320 * k) * 4);
    int wrong = 0;
    for (int y = 0; y < 200 * k; ++y)
      for (int x = 0; x < 320 * k; ++x)
        wrong += out[std::size_t(y * 320 * k + x)] != argb[std::size_t(320 * (y / k) + x / k)];
    EXPECT_EQ(wrong, 0) << k;
  }
}

TEST(Scaler, RedrawsOnlyTheBandsOfChangedRowsAndNothingBesideTheArea) {
  constexpr int w = 960, h = 720, pitch = w + 16;  // 16 pixels past each row stay untouched
  constexpr std::uint32_t kUntouched = 0x12345678u;
  Frame before(7), after(7);
  std::bitset<200> changed;
  for (int y : {0, 1, 57, 120, 121, 122, 199}) {
    changed.set(std::size_t(y));
    for (int x = 0; x < 320; x += 7) after.video[std::size_t(320 * y + x)] ^= 0x5A;
  }
  host::Scaler scaler;
  scaler.configure(w, h, 4);
  std::vector<std::uint32_t> screen(std::size_t(pitch) * h, kUntouched), full = screen, marked = screen;
  scaler.scale(before.video.data(), before.dac.data(), screen.data(), pitch * 4);
  scaler.scale(after.video.data(), after.dac.data(), screen.data(), pitch * 4, &changed);
  scaler.scale(after.video.data(), after.dac.data(), full.data(), pitch * 4);
  EXPECT_EQ(screen, full);  // the rows left alone were already right

  // Written: exactly the bands' rows, and only w pixels of each.
  scaler.scale(after.video.data(), after.dac.data(), marked.data(), pitch * 4, &changed);
  std::vector<bool> inBand(h, false);
  auto bands = scaler.bands(changed);
  for (std::size_t i = 0; i < bands.size(); ++i) {
    ASSERT_LT(bands[i].first, bands[i].second);
    if (i > 0) {
      EXPECT_LT(bands[i - 1].second, bands[i].first) << "bands touch or overlap";
    }
    for (int y = bands[i].first; y < bands[i].second; ++y) inBand[std::size_t(y)] = true;
  }
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = marked.data() + std::size_t(y) * pitch;
    bool written = std::any_of(row, row + w, [](std::uint32_t p) { return p != kUntouched; });
    EXPECT_EQ(written, inBand[std::size_t(y)]) << "row " << y;
    EXPECT_TRUE(std::all_of(row + w, row + pitch, [](std::uint32_t p) { return p == kUntouched; })) << y;
  }
  EXPECT_TRUE(scaler.bands({}).empty());
}

TEST(Scaler, SizesBelowOneGiveNothingAndHugeOnesAreCapped) {
  Frame f(9);
  std::uint32_t sentinel = 0xDEADBEEFu;
  for (auto [w, h] : {std::pair{0, 100}, {100, 0}, {-5, 30}, {30, -5}}) {
    host::Scaler scaler;
    scaler.configure(w, h, 2);
    EXPECT_EQ(scaler.width(), 0);
    EXPECT_EQ(scaler.height(), 0);
    scaler.scale(f.video.data(), f.dac.data(), &sentinel, 4);
    EXPECT_EQ(sentinel, 0xDEADBEEFu);
  }
  host::Scaler huge;
  huge.configure(1 << 20, 3, 1000);
  EXPECT_EQ(huge.width(), host::kMaxScaledSide);
  for (const auto& t : host::Scaler::taps(host::kMaxScaledSide, 320, 1000)) {
    ASSERT_LT(t.first + (t.weight ? 1 : 0), 320);
    ASSERT_LT(t.weight, 256);
  }
}

}  // namespace
