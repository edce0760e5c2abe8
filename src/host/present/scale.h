// The picture's scaling done on the CPU, for windows that no GPU draws: the
// same two steps as through a renderer (a whole-number blow-up with nearest
// filtering, then linear filtering down to the 4:3 area) computed in one
// pass. Because the blow-up repeats each VGA pixel k times, a linear sample
// of it always falls between at most two VGA pixels along each axis, so
// every output pixel is a blend of at most four VGA pixels, and most are
// one VGA pixel unchanged.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <vgademo/types.h>

namespace host {

class Scaler {
 public:
  // An output of w x h pixels from a 320x200 frame blown up by `prescale`.
  // Sizes below 1 give an empty output; sizes and the factor are clamped
  // to what the window could ever need (kMaxScaledSide, 1..64).
  void configure(int w, int h, int prescale);
  int width() const { return int(colFirst_.size()); }
  int height() const { return int(rows_.size()); }

  // Writes the frame (64000 palette indices through the 6-bit DAC) as
  // width() x height() pixels 0xFFRRGGBB into `out`, rows `pitchBytes` apart.
  // With `changed`, only the output rows made from a VGA row marked in it;
  // the others are left as they are.
  void scale(const UC* video, const UC* dac, std::uint32_t* out, std::ptrdiff_t pitchBytes,
             const std::bitset<200>* changed = nullptr);

  // The bands of output rows, [first, end), that scale() rewrites for the
  // VGA rows marked in `changed`, in order and apart from each other.
  std::vector<std::pair<int, int>> bands(const std::bitset<200>& changed) const;

  // One output pixel's source along an axis: VGA pixel `first`, blended
  // with the next one by weight/256 (0: `first` alone).
  struct Tap {
    std::uint16_t first;
    std::uint16_t weight;
  };
  static std::vector<Tap> taps(int outSize, int vgaSize, int prescale);

 private:
  struct Blend {
    std::uint16_t x;  // the output column
    Tap tap;
  };
  std::vector<std::uint16_t> colFirst_;  // each output column's first VGA column
  std::vector<Blend> colBlends_;         // the output columns that blend two
  // The same columns by groups of eight: the group's first VGA column and
  // each one's distance from it (all below 8 unless the output is narrower
  // than the frame; then groupsFit_ is false).
  std::vector<std::int32_t> groupBase_, groupOffset_;
  bool groupsFit_ = false;
  bool identity_ = false;  // output column x is VGA column x
  // Two VGA rows scaled horizontally, for the VGA rows y with y % 2 = 0, 1:
  // each output row needs one of them or two neighbours.
  std::vector<std::uint32_t> scaledRows_[2];
  int scaledRow_[2] = {-1, -1};
  std::vector<Tap> rows_;
};

inline constexpr int kMaxScaledSide = 16384;

// Two pixels 0xFFRRGGBB mixed per component, y by w/256 (w below 256),
// rounded to nearest: the reference for every faster way of blending. Red
// and blue share one multiplication: each product stays below 2^16 in its
// lane.
constexpr std::uint32_t blendPixel(std::uint32_t x, std::uint32_t y, std::uint32_t w) {
  std::uint32_t rb = (((x & 0xFF00FFu) * (256 - w) + (y & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  std::uint32_t g = (((x & 0xFF00u) * (256 - w) + (y & 0xFF00u) * w + 0x8000u) >> 8) & 0xFF00u;
  return 0xFF000000u | rb | g;
}

// The rows' blend that Scaler::scale uses: dst[i] = blendPixel(a[i], b[i], w)
// for n pixels, four at a time in vector registers where the CPU has them;
// with `stream`, stored past the cache.
void blendPixels(const std::uint32_t* a, const std::uint32_t* b, unsigned w, std::uint32_t* dst, std::size_t n,
                 bool stream);

}  // namespace host
