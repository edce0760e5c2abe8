// GLIB on the virtual PC: mode switch and buffer lifetime, lines, fills,
// copies, image blocks and characters, and a randomised check of every
// routine against a byte-by-byte model of the linear, unclipped target.
#include <vgademo/glib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pc/front_end.h"
#include "support/crt_timeline.h"
#include "support/draw_model.h"
#include "support/recorder.h"

namespace {

constexpr long kBytes = kScreenBytes;
using Screen = std::vector<UC>;

Screen snap(const UC* p) { return Screen(p, p + kBytes); }

// Bytes 1..250 everywhere, so colours 0 and 251..255 always show a change.
void fillPattern(UC* t, int salt) {
  for (long i = 0; i < kBytes; ++i) t[i] = UC(1 + (i * 37 + salt) % 250);
}

// The first offset at which two screens differ, or -1.
long firstDiff(const UC* a, const UC* b) {
  if (std::memcmp(a, b, kBytes) == 0) return -1;
  for (long i = 0; i < kBytes; ++i)
    if (a[i] != b[i]) return i;
  return -1;
}

// Every test runs on a fresh PC in mode 13h. _VBuff is pointed into a larger
// block whose guard bytes show any store before or after its 64000 bytes.
// Video memory is a global of the PC's; under ASan a store past its end
// stops the test.
class GlibTest : public ::testing::Test {
 protected:
  static constexpr size_t kGuard = 4096;
  static constexpr UC kGuardByte = 0xA5;

  void SetUp() override {
    pc::boot(pc::Clock::Virtual);
    _Init0x13();
    held_ = _VBuff;
    guarded_.assign(kBytes + 2 * kGuard, kGuardByte);
    _VBuff = guarded_.data() + kGuard;
    fillPattern(pc::video(), 0);
    fillPattern(_VBuff, 101);
  }

  void TearDown() override {
    for (size_t i = 0; i < kGuard; ++i) {
      ASSERT_EQ(guarded_[i], kGuardByte) << "store " << kGuard - i << " bytes before _VBuff";
      ASSERT_EQ(guarded_[kGuard + kBytes + i], kGuardByte) << "store at _VBuff + " << kBytes + i;
    }
    _VBuff = held_;
    _Close0x13();
  }

  static UC* video() { return pc::video(); }

  std::vector<UC> guarded_;
  UC* held_ = nullptr;
};

// --- Mode switch and buffer lifetime -------------------------------------

// Read during dynamic initialisation, before any test runs.
const UC* const kVBuffAtStart = _VBuff;

// Before _Init0x13 no buffer is held and _VBuff is null; after _Close0x13 no
// buffer is held and _VBuff keeps the released block's address. The test
// makes the first state (an open and close, then the null pointer of
// program start) and then the second.
TEST(Glib, BufferFormsBeforeInitAndAfterCloseWriteNothing) {
  EXPECT_EQ(kVBuffAtStart, nullptr);
  pc::boot(pc::Clock::Virtual);
  _Init0x13();
  _Close0x13();
  _VBuff = nullptr;
  auto everyBufferForm = [] {
    SC glyph[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    UC block[64] = {};
    UC tag[64];
    std::fill(std::begin(tag), std::end(tag), UC(0x5A));
    _PutPixel(10, 10, 7);
    _DrawHLine(0, 0, 320, 7);
    _DrawVLine(0, 0, 200, 7);
    _FillScr(7);
    _PutImage(0, 0, 8, 8, block);
    _GetImage(0, 0, 8, 8, tag);
    for (auto put : {_PutChar8x10, _PutChar8x10M, _PutChar8x8, _PutChar8x8M}) put(0, 0, 7, glyph);
    _PutCharW(0, 0, 7, glyph, 10, 8, True);
    _VBuffToScr();
    _VBuffToScrP(0, 199);
    for (UC b : tag) EXPECT_EQ(b, 0x5A) << "_GetImage read a buffer it does not hold";
  };
  fillPattern(pc::video(), 3);
  Screen before = snap(pc::video());
  everyBufferForm();
  EXPECT_EQ(snap(pc::video()), before);

  _Init0x13();
  _Close0x13();
  fillPattern(pc::video(), 4);  // text mode now; the video forms do not care
  before = snap(pc::video());
  everyBufferForm();  // under ASan a use of the released block would stop here
  EXPECT_EQ(snap(pc::video()), before);
}

TEST(Glib, InitClearsBufferThenEntersMode13AndCloseReturnsToText) {
  testing_support::Recorder rec;
  pc::boot(pc::Clock::Virtual, &rec);
  std::memset(pc::video(), 9, kBytes);
  _Init0x13();
  ASSERT_NE(_VBuff, nullptr);
  EXPECT_EQ(firstDiff(_VBuff, Screen(kBytes, 0).data()), -1);
  EXPECT_EQ(firstDiff(pc::video(), Screen(kBytes, 0).data()), -1) << "the mode switch clears video memory";
  EXPECT_EQ(pc::mode(), 0x13);
  _Close0x13();
  EXPECT_EQ(pc::mode(), 3);
  EXPECT_EQ(rec.modes, (std::vector<int>{0x13, 3}));
}

// A second start-up without a shutdown (a run that ended early, then another
// in the same process) gets a fresh, zeroed buffer; the first one is
// released, which the leak checker of the sanitizer build sees.
TEST(Glib, InitWhileABufferIsHeldStartsAFreshOne) {
  pc::boot(pc::Clock::Virtual);
  _Init0x13();
  std::memset(_VBuff, 0x77, kScreenBytes);
  _Init0x13();
  ASSERT_NE(_VBuff, nullptr);
  EXPECT_EQ(firstDiff(_VBuff, Screen(kBytes, 0).data()), -1);
  _FillScr(3);
  EXPECT_EQ(_VBuff[kBytes - 1], 3);
  _Close0x13();
}

// --- Lines, fills and copies ----------------------------------------------

struct Span {
  long from, to;  // offsets [from, to) that must hold the colour
};

// `t` holds `color` on the spans and `before` everywhere else.
void expectSpans(const UC* t, const Screen& before, const std::vector<Span>& spans, UC color) {
  Screen want = before;
  for (const Span& s : spans) std::fill(want.begin() + s.from, want.begin() + s.to, color);
  long d = firstDiff(t, want.data());
  EXPECT_EQ(d, -1) << "at offset " << d << ": " << int(t[d < 0 ? 0 : d]) << " instead of "
                   << int(want[d < 0 ? 0 : size_t(d)]);
}

TEST_F(GlibTest, HLineSetsExactlyItsCountAndRunsPastColumn319OntoNextRow) {
  struct Case {
    SI x, y, xl;
    std::vector<Span> spans;
  };
  const Case cases[] = {
      {0, 160, 300, {{160 * 320, 160 * 320 + 300}}},        // columns 300..319 kept
      {17, 3, 0, {}},                                       // nothing
      {17, 3, 1, {{3 * 320 + 17, 3 * 320 + 18}}},
      {17, 3, 7, {{3 * 320 + 17, 3 * 320 + 24}}},           // odd count
      {300, 10, 40, {{10 * 320 + 300, 11 * 320 + 20}}},     // 300..319 of row 10, 0..19 of row 11
      {0, 0, 32000, {{0, 32000}}},
  };
  for (bool toVideo : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (toVideo ? "_dDrawHLine(" : "_DrawHLine(") << c.x << ", "
                                      << c.y << ", " << c.xl << ")");
      UC* target = toVideo ? video() : _VBuff;
      UC* other = toVideo ? _VBuff : video();
      Screen before = snap(target), otherBefore = snap(other);
      (toVideo ? _dDrawHLine : _DrawHLine)(c.x, c.y, c.xl, 0);
      expectSpans(target, before, c.spans, 0);
      EXPECT_EQ(snap(other), otherBefore);
      fillPattern(target, c.xl);
    }
  }
}

TEST_F(GlibTest, VLineSetsOneBytePerRowDownTheColumn) {
  for (bool toVideo : {false, true}) {
    SCOPED_TRACE(toVideo ? "_dDrawVLine" : "_DrawVLine");
    UC* target = toVideo ? video() : _VBuff;
    UC* other = toVideo ? _VBuff : video();
    auto vline = toVideo ? _dDrawVLine : _DrawVLine;
    Screen before = snap(target), otherBefore = snap(other);
    vline(17, 0, 0, 255);
    EXPECT_EQ(snap(target), before);
    vline(17, 0, 200, 255);
    std::vector<Span> column;
    for (long y = 0; y < 200; ++y) column.push_back({320 * y + 17, 320 * y + 18});
    expectSpans(target, before, column, 255);
    EXPECT_EQ(snap(other), otherBefore);
  }
}

TEST_F(GlibTest, FillsTouchOnlyTheirOwnTarget) {
  Screen videoBefore = snap(video());
  _FillScr(252);
  EXPECT_EQ(snap(_VBuff), Screen(kBytes, 252));
  EXPECT_EQ(snap(video()), videoBefore);
  _dFillScr(0);
  EXPECT_EQ(snap(video()), Screen(kBytes, 0));
  EXPECT_EQ(snap(_VBuff), Screen(kBytes, 252));
}

TEST_F(GlibTest, VBuffToScrPCopiesRowsBaToEaInclusive) {
  struct Case {
    SI ba, ea;
    long from, to;
  };
  const Case cases[] = {{10, 10, 3200, 3520}, {0, 199, 0, kBytes}, {5, 4, 0, 0}, {199, 199, 63680, kBytes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "_VBuffToScrP(" << c.ba << ", " << c.ea << ")");
    fillPattern(video(), 7);
    Screen want = snap(video());
    std::copy(_VBuff + c.from, _VBuff + c.to, want.begin() + c.from);
    Screen buffer = snap(_VBuff);
    _VBuffToScrP(c.ba, c.ea);
    EXPECT_EQ(firstDiff(video(), want.data()), -1);
    EXPECT_EQ(snap(_VBuff), buffer);
  }
  _VBuffToScr();
  EXPECT_EQ(snap(video()), snap(_VBuff));
}

// --- The retrace wait ---------------------------------------------------------

TEST(Glib, WaitVertReturnsAtTheFirstEndOfARetrace) {
  pc::boot(pc::Clock::Virtual);
  _Init0x13();
  const testing_support::CrtTimeline crt{pc::now()};  // the CRT restarts at line 0 with the mode switch
  // Outside a retrace: waits for retrace 0 to begin, then to end.
  _WaitVert();
  EXPECT_EQ(pc::now(), crt.pollUntil(crt.pollUntil(crt.origin, true), false));
  // Inside retrace 1 (20 us after it began): returns when that one ends.
  pc::delay(14);  // 14 ms: just before retrace 1
  while (pc::now() < crt.retraceStart(1) + 20 * pc::kTicksPerUs) pc::inp(0x80);
  pc::Ticks t = pc::now();
  ASSERT_LT(t, crt.retraceEnd(1));
  _WaitVert();
  EXPECT_EQ(pc::now(), crt.pollUntil(crt.pollUntil(t, true), false));
  EXPECT_GE(pc::now(), crt.retraceEnd(1) + pc::kPortTicks) << "the read that sees the end is over";
  EXPECT_LT(pc::now(), crt.retraceEnd(1) + 2 * pc::kPortTicks) << "within a microsecond of the end";
  _Close0x13();
}

// --- Image blocks ---------------------------------------------------------------

TEST_F(GlibTest, BlockRowsGoToConsecutiveScreenRows) {
  UC block[6] = {1, 2, 3, 4, 5, 6};
  for (bool toVideo : {false, true}) {
    UC* target = toVideo ? video() : _VBuff;
    Screen want = snap(target);
    const long at[6] = {20 * 320 + 10, 20 * 320 + 11, 20 * 320 + 12, 21 * 320 + 10, 21 * 320 + 11, 21 * 320 + 12};
    for (int i = 0; i < 6; ++i) want[size_t(at[i])] = block[i];
    (toVideo ? _dPutImage : _PutImage)(10, 20, 3, 2, block);
    EXPECT_EQ(firstDiff(target, want.data()), -1);
    UC back[6] = {};
    (toVideo ? _dGetImage : _GetImage)(10, 20, 3, 2, back);
    EXPECT_TRUE(std::equal(block, block + 6, back));
    Screen before = snap(target);
    (toVideo ? _dPutImage : _PutImage)(10, 20, 0, 2, block);
    EXPECT_EQ(snap(target), before) << "xl = 0 changes nothing";
  }
}

TEST_F(GlibTest, WholeScreenGetIsTheScreenImageAndPutsBackUnchanged) {
  std::vector<UC> tag(kBytes, 0);
  Screen screen = snap(video());
  _dGetImage(0, 0, 320, 200, tag.data());
  EXPECT_EQ(tag, screen);
  _dFillScr(0);
  _dPutImage(0, 0, 320, 200, tag.data());
  EXPECT_EQ(snap(video()), screen);
}

TEST_F(GlibTest, ShiftedRowSpillsOntoTheNeighbourRowAndDropsWhatLeavesTheScreen) {
  struct Piece {
    long at;       // first screen offset
    long src, n;   // bytes src..src+n-1 of the row
  };
  struct Case {
    SI x, y;
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {0, 100, {{32000, 0, 320}}},
      {5, 100, {{32005, 0, 315}, {32320, 315, 5}}},   // cols 0..4 of row 101
      {-5, 100, {{31995, 0, 5}, {32000, 5, 315}}},    // cols 315..319 of row 99
      {-5, 0, {{0, 5, 315}}},                          // bytes 0..4 not drawn
      {5, 199, {{63685, 0, 315}}},                     // bytes 315..319 not drawn
  };
  UC row[320];
  for (int i = 0; i < 320; ++i) row[i] = UC(255 - i % 5);  // 251..255: not in the pattern
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "_dPutImage(" << c.x << ", " << c.y << ", 320, 1, row)");
    fillPattern(video(), c.x);
    Screen want = snap(video());
    for (const Piece& p : c.pieces) std::copy(row + p.src, row + p.src + p.n, want.begin() + p.at);
    _dPutImage(c.x, c.y, 320, 1, row);
    long d = firstDiff(video(), want.data());
    EXPECT_EQ(d, -1) << "at offset " << d;
  }
}

// --- Characters -------------------------------------------------------------

struct CharRoutine {
  const char* name;
  void (*put)(SI, SI, UC, SC*);
  int rows;
  bool multi, toVideo;
};
const CharRoutine kCharRoutines[] = {
    {"_PutChar8x10", _PutChar8x10, 10, false, false},  {"_PutChar8x10M", _PutChar8x10M, 10, true, false},
    {"_dPutChar8x10", _dPutChar8x10, 10, false, true}, {"_dPutChar8x10M", _dPutChar8x10M, 10, true, true},
    {"_PutChar8x8", _PutChar8x8, 8, false, false},     {"_PutChar8x8M", _PutChar8x8M, 8, true, false},
    {"_dPutChar8x8", _dPutChar8x8, 8, false, true},    {"_dPutChar8x8M", _dPutChar8x8M, 8, true, true},
};

TEST_F(GlibTest, CharacterDrawsSetBitsLeftmostFirstAndLeavesClearBits) {
  // Row 0 only column 0, row 1 only column 7, row 2 all, row 3 none.
  SC glyph[10] = {SC(0x80), 0x01, SC(0xFF), 0x00, SC(0x81), 0x42, 0x24, 0x18, 0x3C, 0x7E};
  for (const CharRoutine& r : kCharRoutines) {
    SCOPED_TRACE(r.name);
    UC* target = r.toVideo ? video() : _VBuff;
    UC* other = r.toVideo ? _VBuff : video();
    Screen want = snap(target), otherBefore = snap(other);
    model::glyph(want.data(), 100, 50, reinterpret_cast<const UC*>(glyph), r.rows, 8, 250, r.multi);
    r.put(100, 50, 250, glyph);
    long d = firstDiff(target, want.data());
    EXPECT_EQ(d, -1) << "at offset " << d;
    EXPECT_EQ(snap(other), otherBefore);
    EXPECT_EQ(target[50 * 320 + 100], 250);
    EXPECT_EQ(target[51 * 320 + 107], r.multi ? 251 : 250);
    if (r.rows == 10 && r.multi) {
      EXPECT_EQ(target[59 * 320 + 102], 3) << "colours wrap 255 -> 0";
    }

    SC blank[10] = {};
    Screen before = snap(target);
    r.put(0, 0, 255, blank);
    EXPECT_EQ(snap(target), before);
  }
}

// The routine with a width, as the text draws its 5 x 9 and 8 x 10 glyphs:
// only the `width` leftmost bits of each row are looked at.
TEST_F(GlibTest, CharacterWithAWidthDrawsOnlyItsLeftmostColumns) {
  struct Case {
    SI rows, width;
    bool multi;
  };
  const SC glyph[10] = {-1, -1, SC(0x81), 0x07, SC(0xF8), 0x08, -1, 0x10, 0x20, -1};
  for (const Case c : {Case{9, 5, false}, Case{9, 5, true}, Case{10, 8, false}, Case{10, 8, true},
                       Case{3, 12, false}, Case{10, 0, false}, Case{0, 8, true}, Case{1, 1, false}}) {
    for (bool toVideo : {false, true}) {
      SCOPED_TRACE(testing::Message() << (toVideo ? "_dPutCharW" : "_PutCharW") << ", " << c.rows << " rows of "
                                      << c.width << (c.multi ? ", multi-colour" : ""));
      UC* target = toVideo ? video() : _VBuff;
      UC* other = toVideo ? _VBuff : video();
      Screen want = snap(target), otherBefore = snap(other);
      model::glyph(want.data(), 315, 60, reinterpret_cast<const UC*>(glyph), c.rows, c.width, 252, c.multi);
      (toVideo ? _dPutCharW : _PutCharW)(315, 60, 252, glyph, c.rows, c.width, c.multi ? True : False);
      long d = firstDiff(target, want.data());
      EXPECT_EQ(d, -1) << "at offset " << d;
      EXPECT_EQ(snap(other), otherBefore);
    }
  }
}

// --- Any arguments ------------------------------------------------------------

// Values over the whole 16-bit range, with most of them near the screen so
// that the calls also draw, and the extremes.
SI anySI(std::mt19937& rng) {
  static const SI edges[] = {-32768, -321, -320, -1, 0, 1, 199, 200, 319, 320, 32767};
  switch (rng() % 4) {
    case 0: return SI(rng());
    case 1: return SI(int(rng() % 1100) - 400);
    case 2: return SI(int(rng() % 700) - 250);
    default: return edges[rng() % std::size(edges)];
  }
}

// Block shapes whose xl * yl bytes can be allocated exactly, so that ASan
// sees any read or write past the block.
void blockShape(std::mt19937& rng, SI& xl, SI& yl) {
  switch (rng() % 6) {
    case 0: xl = SI(int(rng() % 44) - 3); yl = SI(int(rng() % 44) - 3); break;
    case 1: xl = SI(300 + rng() % 400); yl = SI(1 + rng() % 3); break;
    case 2: xl = SI(1 + rng() % 3); yl = SI(150 + rng() % 600); break;
    case 3: xl = SI(rng() % 32768); yl = 1; break;
    case 4: xl = 1; yl = SI(rng() % 32768); break;
    default: xl = anySI(rng); yl = SI(-long(rng() % 32769)); if (rng() % 2) std::swap(xl, yl); break;
  }
}

size_t blockBytes(SI xl, SI yl) { return size_t(std::max<long>(xl, 0) * std::max<long>(yl, 0)); }

// The model: both targets as they should be, byte by byte.
struct Model {
  Screen video, buffer;
  std::string call;  // the last call, for the failure message
};

struct RandomCase {
  std::string name;
  int calls;
  std::function<void(std::mt19937&, Model&)> step;
};

std::string args(std::initializer_list<long> v) {
  std::string s = "(";
  for (long a : v) s += (s.size() > 1 ? ", " : "") + std::to_string(a);
  return s + ")";
}

std::vector<RandomCase> randomCases() {
  std::vector<RandomCase> cases;
  for (bool d : {false, true}) {
    auto target = [d](Model& m) -> Screen& { return d ? m.video : m.buffer; };
    auto source = [d](Model& m) -> const Screen& { return d ? m.video : m.buffer; };
    std::string pre = d ? "_d" : "_";
    auto pixel = d ? _dPutPixel : _PutPixel;
    cases.push_back({pre + "PutPixel", 3000, [=](std::mt19937& rng, Model& m) {
      SI x = anySI(rng), y = anySI(rng);
      UC c = UC(rng());
      m.call = args({x, y, c});
      pixel(x, y, c);
      model::put(target(m).data(), model::offsetOf(x, y), c);
    }});
    auto hline = d ? _dDrawHLine : _DrawHLine;
    cases.push_back({pre + "DrawHLine", 3000, [=](std::mt19937& rng, Model& m) {
      SI x = anySI(rng), y = anySI(rng), xl = anySI(rng);
      UC c = UC(rng());
      m.call = args({x, y, xl, c});
      hline(x, y, xl, c);
      model::hLine(target(m).data(), x, y, xl, c);
    }});
    auto vline = d ? _dDrawVLine : _DrawVLine;
    cases.push_back({pre + "DrawVLine", 3000, [=](std::mt19937& rng, Model& m) {
      SI x = anySI(rng), y = anySI(rng), yl = anySI(rng);
      UC c = UC(rng());
      m.call = args({x, y, yl, c});
      vline(x, y, yl, c);
      model::vLine(target(m).data(), x, y, yl, c);
    }});
    auto fill = d ? _dFillScr : _FillScr;
    cases.push_back({pre + "FillScr", 20, [=](std::mt19937& rng, Model& m) {
      UC c = UC(rng());
      m.call = args({c});
      fill(c);
      std::fill(target(m).begin(), target(m).end(), c);
    }});
    auto put = d ? _dPutImage : _PutImage;
    cases.push_back({pre + "PutImage", 3000, [=](std::mt19937& rng, Model& m) {
      SI x = anySI(rng), y = anySI(rng), xl, yl;
      blockShape(rng, xl, yl);
      std::unique_ptr<UC[]> block(new UC[blockBytes(xl, yl)]);
      for (size_t i = 0; i < blockBytes(xl, yl); ++i) block[i] = UC(rng());
      m.call = args({x, y, xl, yl});
      put(x, y, xl, yl, block.get());
      model::putImage(target(m).data(), x, y, xl, yl, block.get());
    }});
    auto get = d ? _dGetImage : _GetImage;
    cases.push_back({pre + "GetImage", 3000, [=](std::mt19937& rng, Model& m) {
      SI x = anySI(rng), y = anySI(rng), xl, yl;
      blockShape(rng, xl, yl);
      size_t n = blockBytes(xl, yl);
      std::unique_ptr<UC[]> tag(new UC[n]);
      for (size_t i = 0; i < n; ++i) tag[i] = UC(rng());
      std::vector<UC> want(tag.get(), tag.get() + n);
      m.call = args({x, y, xl, yl});
      get(x, y, xl, yl, tag.get());
      model::getImage(source(m).data(), x, y, xl, yl, want.data());
      if (!std::equal(want.begin(), want.end(), tag.get())) m.call += ": block differs";
    }});
  }
  for (const CharRoutine& r : kCharRoutines) {
    cases.push_back({r.name, 3000, [r](std::mt19937& rng, Model& m) {
      SI x = anySI(rng), y = anySI(rng);
      UC color = UC(rng());
      std::unique_ptr<SC[]> glyph(new SC[size_t(r.rows)]);
      for (int i = 0; i < r.rows; ++i) glyph[size_t(i)] = SC(rng() % 4 ? rng() : 0);
      m.call = args({x, y, color});
      r.put(x, y, color, glyph.get());
      model::glyph((r.toVideo ? m.video : m.buffer).data(), x, y, reinterpret_cast<const UC*>(glyph.get()),
                   r.rows, 8, color, r.multi);
    }});
  }
  for (bool d : {false, true}) {
    cases.push_back({d ? "_dPutCharW" : "_PutCharW", 3000, [d](std::mt19937& rng, Model& m) {
      SI x = anySI(rng), y = anySI(rng), rows = SI(int(rng() % 14) - 2), width = SI(int(rng() % 13) - 2);
      UC color = UC(rng());
      bool multi = rng() % 2;
      std::unique_ptr<SC[]> glyph(new SC[size_t(std::max<int>(rows, 0))]);
      for (int i = 0; i < rows; ++i) glyph[size_t(i)] = SC(rng());
      m.call = args({x, y, color, rows, width, multi});
      (d ? _dPutCharW : _PutCharW)(x, y, color, glyph.get(), rows, width, multi ? True : False);
      model::glyph((d ? m.video : m.buffer).data(), x, y, reinterpret_cast<const UC*>(glyph.get()), rows, width,
                   color, multi);
    }});
  }
  cases.push_back({"_VBuffToScr", 20, [](std::mt19937&, Model& m) {
    m.call = "()";
    _VBuffToScr();
    m.video = m.buffer;
  }});
  cases.push_back({"_VBuffToScrP", 3000, [](std::mt19937& rng, Model& m) {
    SI ba = anySI(rng), ea = anySI(rng);
    if (rng() % 2) ea = SI(ba + int(rng() % 5) - 1);
    m.call = args({ba, ea});
    _VBuffToScrP(ba, ea);
    model::copyRows(m.video.data(), m.buffer.data(), ba, ea);
  }});
  return cases;
}

// Thousands of calls per routine with arguments anywhere in the 16-bit
// range: each call changes exactly the bytes the linear model says, drops
// what falls outside the 64000 bytes, and stores nothing beyond its target
// (the guard bytes and the DAC are checked in TearDown; run under ASan too).
TEST_F(GlibTest, AnyArgumentsWriteExactlyTheModelBytesAndNothingOutsideTheTarget) {
  std::mt19937 rng(20240613);
  for (const RandomCase& c : randomCases()) {
    for (UC* t : {video(), _VBuff})
      for (long i = 0; i < kBytes; ++i) t[i] = UC(rng());
    Model m{snap(video()), snap(_VBuff), ""};
    for (int i = 0; i < c.calls; ++i) {
      c.step(rng, m);
      long dv = firstDiff(video(), m.video.data()), db = firstDiff(_VBuff, m.buffer.data());
      bool blockOk = m.call.find("differs") == std::string::npos;
      if (dv != -1 || db != -1 || !blockOk) {
        ADD_FAILURE() << c.name << m.call << " (call " << i << "): video differs at " << dv
                      << ", buffer at " << db;
        break;
      }
    }
  }
}

}  // namespace
