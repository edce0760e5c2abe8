// PALETTE on the virtual PC: the DAC loads and their retrace phases, timed
// to the tick against the CRT, and the read-back.
#include <vgademo/palette.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "pc/front_end.h"
#include "support/palette_fixtures.h"
#include "support/recorder.h"

namespace {

using namespace palette_support;

// --- DAC access ---------------------------------------------------------------

TEST(Palette, SetPalSetsTheIndexThenSends768BytesBackToBack) {
  std::mt19937 rng(1);
  Crt crt;
  Pal pal = randomPal(rng);
  pc::outp(0x3C8, 77);  // an index and half an entry left behind
  pc::outp(0x3C9, 5);
  Ticks t = pc::now();
  _SetPal(chars(pal.data()));
  EXPECT_EQ(pc::now(), t + 769 * kUs);
  EXPECT_EQ(dacNow(), pal);
}

TEST(Palette, SetPalPLoadsOnlyItsRunAndWholeRunMatchesSetPal) {
  struct Case {
    SI b, e;
  };
  const Case cases[] = {{0, 255}, {7, 7}, {0, 0}, {255, 255}, {16, 31}, {250, 255}};
  std::mt19937 rng(2);
  Pal base = randomPal(rng), pal = randomPal(rng);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "_SetPalP(pal, " << c.b << ", " << c.e << ")");
    Crt crt;
    _SetPal(chars(base.data()));
    Pal want = base;
    std::copy(pal.begin() + 3 * c.b, pal.begin() + 3 * c.e + 3, want.begin() + 3 * c.b);
    Ticks t = pc::now();
    _SetPalP(chars(pal.data()), c.b, c.e);
    EXPECT_EQ(dacNow(), want);
    EXPECT_EQ(pc::now(), t + (1 + 3 * (c.e - c.b + 1)) * kUs);
  }
}

// Out of the contract: the run is cut to the entries that exist. The palette
// is exactly 768 bytes on the heap, so ASan sees any read beyond it.
TEST(Palette, PartialLoadsOutsideEntries0To255ReadNothingBeyondThePalette) {
  struct Case {
    SI b, e;
    int first, last;  // entries sent; last < first: none
  };
  const Case cases[] = {{-5, 300, 0, 255}, {-32768, 3, 0, 3}, {250, 32767, 250, 255},
                        {300, 400, 1, 0},  {10, 5, 1, 0},     {-10, -1, 1, 0}};
  std::mt19937 rng(3);
  std::unique_ptr<char[]> pal(new char[kPaletteBytes]);
  for (int i = 0; i < kPaletteBytes; ++i) pal[size_t(i)] = char(rng() % 64);
  Pal base = randomPal(rng);
  for (bool synced : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (synced ? "_SetPalCP(" : "_SetPalP(") << c.b << ", " << c.e << ")");
      Crt crt;
      _SetPal(chars(base.data()));
      Pal want = base;
      for (int k = 3 * c.first; k < 3 * c.last + 3; ++k) want[size_t(k)] = UC(pal[size_t(k)]);
      (synced ? _SetPalCP : _SetPalP)(pal.get(), c.b, c.e);
      EXPECT_EQ(dacNow(), want) << "each entry sent lands in its own register";
    }
  }
}

// The two synchronised loads, called at every phase around retrace 2. Both
// set the index before they wait, then wait for one change of bit 3 of
// 3DAh and the opposite one: _SetPalC for a retrace to begin and end, so it
// sends at the top of the frame (and, called during a retrace, only waits
// for that one to end); _SetPalCP for no retrace and then a new one, so it
// sends at the start of a retrace (and lets a current one pass).
struct SyncLoad {
  const char* name;
  bool atRetraceStart;  // _SetPalCP
  SI b, e;
};
const SyncLoad kSyncLoads[] = {{"_SetPalC", false, 0, 255}, {"_SetPalCP", true, 0, 255}, {"_SetPalCP", true, 16, 31}};

TEST(Palette, SynchronisedLoadsSendAfterTheirRetraceWaitsFromAnyPhase) {
  std::mt19937 rng(4);
  Pal oldPal = randomPal(rng), pal = randomPal(rng);
  for (const SyncLoad& load : kSyncLoads) {
    for (size_t p = 0; p < 11; ++p) {
      testing_support::Recorder rec;
      Crt crt(&rec);
      _SetPal(chars(oldPal.data()));
      goTo(phasesAround(crt)[p]);
      const Ticks t0 = pc::now();
      SCOPED_TRACE(testing::Message() << load.name << " of " << load.b << ".." << load.e << ", called "
                                      << double(t0 - crt.retraceStart(2)) / kUs << " us after retrace 2 began");
      const size_t framesBefore = rec.frames.size();
      if (load.atRetraceStart) _SetPalCP(chars(pal.data()), load.b, load.e);
      else _SetPalC(chars(pal.data()));
      // 3C8h is written before the first poll; a write after the waits would
      // end one microsecond later.
      const bool first = !load.atRetraceStart;
      const Ticks sendFrom = crt.pollUntil(crt.pollUntil(t0 + kUs, first), !first);
      const long bytes = 3 * (load.e - load.b + 1);
      EXPECT_EQ(pc::now(), sendFrom + bytes * kUs);
      EXPECT_EQ(crt.inRetrace(sendFrom), load.atRetraceStart) << "sends at the top of the frame or in a retrace";
      Pal want = oldPal;
      std::copy(pal.begin() + 3 * load.b, pal.begin() + 3 * load.e + 3, want.begin() + 3 * load.b);
      EXPECT_EQ(dacNow(), want);
      ASSERT_EQ(rec.frames.size() - framesBefore, size_t(crt.startsIn(t0, pc::now())));
      const bool calledInRetrace = crt.inRetrace(t0 + kUs);  // the first poll falls in a retrace
      if (load.atRetraceStart) {
        // The retrace that starts the transfer hands its frame first.
        ASSERT_GT(rec.frames.size(), framesBefore);
        EXPECT_EQ(rec.frames.back().dac, oldPal);
        if (calledInRetrace) {
          EXPECT_GT(rec.frames.back().time, t0) << "the current retrace was let pass";
        }
        if (bytes < 48) {
          EXPECT_TRUE(crt.inRetrace(pc::now())) << "a short run lands within the retrace";
        }
      } else {
        if (calledInRetrace) {
          EXPECT_EQ(rec.frames.size() - framesBefore, size_t(crt.startsIn(t0, t0 + kUs))) << "no further retrace waited for";
        }
        // The frame handed at the next retrace shows the load and only it.
        pc::waitPort(0x3DA, 0x08, 0x08);
        ASSERT_GT(rec.frames.size(), framesBefore);
        EXPECT_EQ(rec.frames.back().dac, pal);
        EXPECT_EQ(rec.frames.back().dacWrites, 768u);
        if (rec.frames.size() - framesBefore == 2) {
          EXPECT_EQ(rec.frames[framesBefore].dac, oldPal);
        }
      }
    }
  }
}

TEST(Palette, GetPalReadsBackWhatSetPalLoaded) {
  std::mt19937 rng(6);
  Crt crt;
  Pal pal = randomPal(rng), back{};
  _SetPal(chars(pal.data()));
  pc::outp(0x3C7, 9);  // a read index and one component left behind
  pc::inp(0x3C9);
  Ticks t = pc::now();
  _GetPal(chars(back.data()));
  EXPECT_EQ(back, pal);
  EXPECT_EQ(pc::now(), t + 769 * kUs);
}

}  // namespace
