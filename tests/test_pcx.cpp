// The picture loader: both read paths, the byte-span decoder, and what files
// that are not well-formed 320 x 200 pictures give.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pcx/pcx.h"
#include "support/files.h"
#include "tools/pcx_encoder.h"

namespace {

using testing_support::Bytes;
constexpr UC kSentinel = 0xA5;
constexpr std::size_t kGuard = 64;

// One folder for the process, removed at its end.
const testing_support::TempDir& tempDir() {
  static const testing_support::TempDir dir("vgademo_pcx");
  return dir;
}

std::string writeTemp(const std::string& name, const Bytes& bytes) {
  std::string path = tempDir().file(name);
  if (!testing_support::writeFile(path, bytes)) ADD_FAILURE() << "cannot write " << path;
  return path;
}

Bytes encodeRows(const Bytes& img) { return pcx_encoder::packRows(img.data()); }

// Header, packed block, marker, palette of 8-bit components.
// A header filled with one byte instead of the standard one, or another
// marker, make files the loader must read alike.
Bytes pcxFile(const Bytes& packed, const Bytes& rawPal, UC marker = 0x0C, UC headerFill = 0) {
  Bytes f = headerFill == 0 ? pcx_encoder::header() : Bytes(128, headerFill);
  f.insert(f.end(), packed.begin(), packed.end());
  f.push_back(marker);
  f.insert(f.end(), rawPal.begin(), rawPal.end());
  return f;
}

Bytes rampPalette() {
  Bytes p(kPaletteBytes);
  for (int i = 0; i < kPaletteBytes; ++i) p[i] = UC(i * 5 + 1);
  return p;
}

// A picture with every value, runs of every length and values of C0h and up.
Bytes testPicture() {
  Bytes img(kScreenBytes);
  for (int i = 0; i < kScreenBytes; ++i) img[i] = UC((i / 320 + (i % 320) / ((i / 320) % 9 + 1)) * 37);
  return img;
}

// The loader's outputs with guard bytes behind them, so that a write past
// 64000 or 768 bytes shows.
struct Out {
  Bytes buf = Bytes(kScreenBytes + kGuard, kSentinel);
  Bytes pal = Bytes(kPaletteBytes + kGuard, kSentinel);
  bool guardsIntact() const {
    for (std::size_t i = 0; i < kGuard; ++i)
      if (buf[kScreenBytes + i] != kSentinel || pal[kPaletteBytes + i] != kSentinel) return false;
    return true;
  }
  bool operator==(const Out& o) const { return buf == o.buf && pal == o.pal; }
};

Out load(const std::string& path, std::size_t limit, char* result = nullptr) {
  std::size_t saved = pcx::blockLimit;
  pcx::blockLimit = limit;
  Out o;
  std::string name = path;
  char r = LoadPcxToBuffer(name.data(), o.buf.data(), o.pal.data());
  pcx::blockLimit = saved;
  if (result) *result = r;
  return o;
}

Out fromBytes(const Bytes& file) {
  Out o;
  EXPECT_EQ(decodePcx(file.data(), file.size(), o.buf.data(), o.pal.data()), 1);
  return o;
}

constexpr std::size_t kFast = std::size_t(1) << 20, kSlow = 0;

// Decodes a file on the fast path, the slow path and from memory; all three
// must agree, return 1 and write nothing past the outputs.
Out decodeAllWays(const Bytes& file, const std::string& name) {
  std::string path = writeTemp(name, file);
  char rFast = 0, rSlow = 0;
  Out fast = load(path, kFast, &rFast), slow = load(path, kSlow, &rSlow), mem = fromBytes(file);
  EXPECT_EQ(rFast, 1) << name;
  EXPECT_EQ(rSlow, 1) << name;
  EXPECT_TRUE(fast == slow) << name;
  EXPECT_TRUE(fast == mem) << name;
  EXPECT_TRUE(fast.guardsIntact()) << name;
  return fast;
}

Bytes pixels(const Out& o) { return Bytes(o.buf.begin(), o.buf.begin() + kScreenBytes); }

TEST(Pcx, NameThatCannotBeReadLeavesBufferAndPaletteUntouched) {
  for (std::string name : {tempDir().file("no-such-file.pcx"), tempDir().path().string()}) {
    char r = 0;
    Out o = load(name, kFast, &r);
    EXPECT_EQ(r, char(-1)) << name;
    EXPECT_TRUE(o == Out()) << name;
  }
}

TEST(Pcx, WellFormedFileDecodesAlikeOnBothPaths) {
  Bytes img = testPicture();
  Out o = decodeAllWays(pcxFile(encodeRows(img), rampPalette()), "wellformed.pcx");
  EXPECT_EQ(pixels(o), img);
  Bytes shipped = testing_support::readFile(VGADEMO_SOURCE_DIR "/assets/dezu0.pcx");
  ASSERT_GT(shipped.size(), 896u);
  decodeAllWays(shipped, "shipped.pcx");
}

TEST(Pcx, PaletteComponentsLoseTheirTwoLowBits) {
  Bytes raw(kPaletteBytes);
  for (int i = 0; i < kPaletteBytes; ++i) raw[i] = UC(i);  // every byte value three times
  Out o = decodeAllWays(pcxFile(encodeRows(Bytes(kScreenBytes, 0)), raw), "palette.pcx");
  for (int i = 0; i < kPaletteBytes; ++i) EXPECT_EQ(o.pal[i], (i & 0xFF) >> 2) << i;
  EXPECT_EQ(o.pal[3], 0);
  EXPECT_EQ(o.pal[4], 1);
  EXPECT_EQ(o.pal[128], 32);
  EXPECT_EQ(o.pal[252], 63);
  EXPECT_EQ(o.pal[255], 63);
}

TEST(Pcx, RunCodes) {
  struct Case {
    Bytes codes, pixels;
  } cases[] = {
      {{0xC0, 0x77, 0x05}, {0x05}},        // a run of 0 takes its value and writes nothing
      {{0xC1, 0xC5, 0x06}, {0xC5, 0x06}},  // a run of 1 stores a value of C0h or more
      {{0xC3, 0x09, 0xBF}, {0x09, 0x09, 0x09, 0xBF}},
      {{0xFF, 0x02}, Bytes(63, 0x02)},
  };
  for (const Case& c : cases) {
    Bytes packed = c.codes;
    // The rest of the 200 rows as literal 1s.
    for (std::size_t i = c.pixels.size(); i < kScreenBytes; ++i) packed.push_back(1);
    Out o = decodeAllWays(pcxFile(packed, rampPalette()), "runs.pcx");
    Bytes want = c.pixels;
    want.resize(kScreenBytes, 1);
    EXPECT_EQ(pixels(o), want);
  }
}

// Also for packed data that ends early: the marker is never a pixel.
TEST(Pcx, HeaderAndMarkerPlayNoPart) {
  for (const Bytes& packed : {encodeRows(testPicture()), Bytes(700, 0x21)}) {
    Out base = decodeAllWays(pcxFile(packed, rampPalette()), "base.pcx");
    for (UC fill : {UC(0x00), UC(0xFF), UC(0x3C)})
      for (UC marker : {UC(0x0C), UC(0x00), UC(0xC5)})
        EXPECT_TRUE(decodeAllWays(pcxFile(packed, rampPalette(), marker, fill), "odd.pcx") == base);
  }
}

// Row 0 takes 325 pixels: its surplus 5 start row 1, which still takes 320
// of its own, so everything below moves on by 5 and the last 5 bytes of the
// decoded data fall beyond the picture and are dropped.
TEST(Pcx, RunPastRowEndSpillsIntoNextRow) {
  Bytes packed;
  auto run = [&packed](UC code, UC value) {
    packed.push_back(code);
    packed.push_back(value);
  };
  for (int k = 0; k < 5; ++k) run(0xFF, 0x11);  // 315
  run(0xCA, 0x22);                              // 10 more: 325
  for (int y = 1; y < 200; ++y)
    for (int x = 0; x < 320; ++x) packed.push_back(UC(0x30 + y % 64));
  Out o = decodeAllWays(pcxFile(packed, rampPalette()), "spill.pcx");
  Bytes want(315, 0x11);
  want.insert(want.end(), 10, 0x22);
  for (int y = 1; y < 200; ++y) want.insert(want.end(), 320, UC(0x30 + y % 64));
  want.resize(kScreenBytes);
  EXPECT_EQ(pixels(o), want);
  EXPECT_EQ(o.buf[320], 0x22);
  EXPECT_EQ(o.buf[325], 0x31);
}

TEST(Pcx, RunsOverflowingTheLastRowWriteNothingBeyondThePicture) {
  Bytes packed;
  for (int y = 0; y < 200; ++y)
    for (int k = 0; k < 6; ++k) packed.insert(packed.end(), {0xFF, UC(y)});  // 378 per row
  Out o = decodeAllWays(pcxFile(packed, rampPalette()), "overflow.pcx");
  for (int i = 0; i < kScreenBytes; ++i) ASSERT_EQ(o.buf[i], UC(i / 378)) << i;
}

// Packed data that stops early: what was decoded stays, the rest is colour
// 0, and neither the marker nor the palette is taken for pixels.
TEST(Pcx, PackedDataEndingEarlyLeavesTheRestBlack) {
  Bytes pal(kPaletteBytes, 0x9A);
  struct Case {
    Bytes packed;
    std::size_t decoded;
  } cases[] = {
      {Bytes(640, 0x07), 640},          // two rows
      {{0xC4, 0x07, 0xC9}, 4},          // a run code without its value
      {{}, 0},                          // no packed byte at all
  };
  for (const Case& c : cases) {
    Out o = decodeAllWays(pcxFile(c.packed, pal, 0x0C), "short.pcx");
    Bytes want(c.decoded, 0x07);
    want.resize(kScreenBytes, 0);
    EXPECT_EQ(pixels(o), want) << c.decoded;
  }
}

// Every pixel a run of one: 128000 packed bytes, beyond a 16-bit count. And
// 1.2 MB of empty runs first, beyond the in-memory block, which sends even
// the default loader down the byte-by-byte path.
TEST(Pcx, LongPackedDataDecodesOnBothPaths) {
  Bytes img(kScreenBytes);
  for (int i = 0; i < kScreenBytes; ++i) img[i] = UC(0xC0 + i % 64);
  Bytes packed = encodeRows(img);
  ASSERT_EQ(packed.size(), 128000u);
  EXPECT_EQ(pixels(decodeAllWays(pcxFile(packed, rampPalette()), "long.pcx")), img);

  Bytes padded;
  for (int k = 0; k < 600000; ++k) padded.insert(padded.end(), {0xC0, 0x55});
  padded.insert(padded.end(), packed.begin(), packed.end());
  std::string path = writeTemp("huge.pcx", pcxFile(padded, rampPalette()));
  Out viaDefault = load(path, pcx::blockLimit);
  EXPECT_EQ(pixels(viaDefault), img);
  EXPECT_TRUE(viaDefault == load(path, kSlow));
  EXPECT_TRUE(viaDefault == load(path, std::size_t(1) << 22));
}

// Below 768 bytes there is no palette: it becomes black. Up to 897 bytes
// (header, marker, palette) there are no packed pixels: the picture is black.
TEST(Pcx, FilesTooShortForPaletteOrPixels) {
  for (std::size_t size : {0u, 1u, 767u, 768u, 800u, 896u, 897u, 898u}) {
    Bytes file(size);
    for (std::size_t i = 0; i < size; ++i) file[i] = UC(i * 7 + 4);
    Out o = decodeAllWays(file, "tiny.pcx");
    for (int i = 0; i < kPaletteBytes; ++i)
      ASSERT_EQ(o.pal[i], size >= kPaletteBytes ? file[size - kPaletteBytes + i] >> 2 : 0) << size << " " << i;
    Bytes want(kScreenBytes, 0);
    if (size == 898) {
      ASSERT_LT(file[128], 0xC0);
      want[0] = file[128];  // the one packed byte, a literal
    }
    EXPECT_EQ(pixels(o), want) << size;
  }
}

// Arbitrary bytes, mostly run codes: every path agrees and stays inside its
// outputs.
TEST(Pcx, ArbitraryFilesDecodeAlikeOnEveryPath) {
  std::mt19937 gen(1234);
  for (int n = 0; n < 60; ++n) {
    std::size_t size = n < 50 ? gen() % 4000 : 60000 + gen() % 90000;
    Bytes file(size);
    for (UC& b : file) b = UC(gen() % 3 ? 0xC0 | (gen() & 0x3F) : gen());
    decodeAllWays(file, "arbitrary.pcx");
  }
}

}  // namespace
