// The picture scene on the virtual PC, from the shipped pictures in assets/
// (and without them), and the shipped pictures themselves.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <vgademo/wave.h>
#include <vgademo/glib.h>
#include <vgademo/palette.h>
#include "pc/front_end.h"
#include "pcx/pcx.h"
#include "scenes/tembreldemo.h"
#include "shell/null.h"
#include "support/files.h"
#include "support/recorder.h"
#include "support/ripple_model.h"
#include "tools/pcx_encoder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::rippleStep;

// Runs the code with `dir` as the current directory.
class InDir {
 public:
  explicit InDir(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~InDir() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

struct Picture {
  Bytes pixels = Bytes(kScreenBytes), pal = Bytes(kPaletteBytes);
};

Picture loadPicture(const std::string& path) {
  Picture p;
  std::string name = path;
  EXPECT_EQ(LoadPcxToBuffer(name.data(), p.pixels.data(), p.pal.data()), 1) << path;
  return p;
}

bool allZero(const UC* p, std::size_t n) { return std::all_of(p, p + n, [](UC v) { return v == 0; }); }

// A scene run from start-up as the shell starts it, with _VBuff dirtied so
// that its clearing shows. Frames from the scene on are kept.
struct SceneRun {
  testing_support::Recorder rec;
  double pcSeconds = 0, hostSeconds = 0;
  std::size_t firstFrame = 0, sceneFrames = 0;
  ~SceneRun() { _CloseAll(); }

  void run() {
    rec.keepScreens = true;
    pc::boot(pc::Clock::Virtual, &rec);
    _Initialize();
    std::memset(_VBuff, 0x55, kScreenBytes);
    firstFrame = rec.frames.size();
    double t0 = pc::seconds();
    auto h0 = std::chrono::steady_clock::now();
    Tembrel();
    hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - h0).count();
    pcSeconds = pc::seconds() - t0;
    sceneFrames = rec.frames.size() - firstFrame;
    _WaitVert();  // the frame that shows the last palette load
  }
  // The frames in which a palette load was seen.
  std::vector<std::size_t> loads() const {
    std::vector<std::size_t> v;
    for (std::size_t i = firstFrame; i < rec.frames.size(); ++i)
      if (rec.frames[i].dacWrites > 0) v.push_back(i);
    return v;
  }
};

void expectBlackEnd() {
  EXPECT_TRUE(allZero(pc::video(), kScreenBytes));
  EXPECT_TRUE(allZero(_VBuff, kScreenBytes));
  EXPECT_TRUE(allZero(pc::dac(), kPaletteBytes));
}


// The screen the ripple starts from: the title over the picture with its
// colour 0 transparent. Above a column's first title pixel the reveal's
// pixels stay, which are the picture's or, in its unfinished last column, 0.
void expectTitleOverPicture(const Bytes& screen, const Bytes& title, const Bytes& pic) {
  for (int x = 0; x < 320; ++x) {
    bool below = false;
    for (int y = 0; y < 200; ++y) {
      int i = x + 320 * y;
      UC t = title[i];
      if (below && (t == 0 || y == 199)) {
        ASSERT_EQ(screen[i], pic[i]) << x << "," << y;
      } else if (t != 0 && y < 199) {
        ASSERT_EQ(screen[i], t) << x << "," << y;
      } else {
        ASSERT_TRUE(screen[i] == pic[i] || screen[i] == 0) << x << "," << y;
      }
      below = below || t != 0;
    }
  }
}

TEST(TembrelDemo, PlaysTheShippedPicturesToABlackScreen) {
  Picture dezu = loadPicture(VGADEMO_SOURCE_DIR "/assets/dezu0.pcx");
  Picture title = loadPicture(VGADEMO_SOURCE_DIR "/assets/free.pcx");
  SceneRun s;
  {
    InDir in(VGADEMO_SOURCE_DIR "/assets");
    s.run();
  }
  const auto& fr = s.rec.frames;
  std::vector<std::size_t> loads = s.loads();
  // The scene's own load, the ripple's load of the same palette, 51 mixes.
  ASSERT_EQ(loads.size(), 53u);
  std::size_t rippleStart = loads[1];  // shows step 0 of the ripple
  for (std::size_t i = s.firstFrame; i <= rippleStart; ++i)
    ASSERT_TRUE(std::equal(dezu.pal.begin(), dezu.pal.end(), fr[i].dac.begin())) << "frame " << i;
  Bytes black(kPaletteBytes, 0), mix(kPaletteBytes);
  for (int k = 0; k <= 50; ++k) {
    const auto& f = fr[loads[2 + k]];
    EXPECT_EQ(f.number, fr[rippleStart].number + 1 + k);
    makeHalfPalette(black.data(), dezu.pal.data(), mix.data(), SI(2 * k));
    EXPECT_TRUE(std::equal(mix.begin(), mix.end(), f.dac.begin())) << "weight " << 2 * k;
  }

  const Bytes& captured = s.rec.screens[rippleStart];
  expectTitleOverPicture(captured, title.pixels, dezu.pixels);
  EXPECT_NE(captured, dezu.pixels);
  EXPECT_NE(captured, title.pixels);
  // The ripple redraws that captured screen, not either picture.
  Bytes scr = captured;
  for (int k = 0; k <= 50; ++k) {
    rippleStep(scr, captured, k);
    ASSERT_EQ(s.rec.screens[k == 0 ? rippleStart : loads[1 + k]], scr) << "step " << k;
  }
  expectBlackEnd();
  EXPECT_TRUE(allZero(s.rec.screens.back().data(), kScreenBytes));

  std::printf("picture scene: %.3f PC seconds, %zu frames, %.3f host seconds\n", s.pcSeconds,
              s.sceneFrames, s.hostSeconds);
}

// A picture file as the loader reads it, with the palette's 6-bit
// components widened to 8 bits as the format stores them.
void writePcx(const std::string& path, const Bytes& pixels, const Bytes& pal6) {
  Bytes pal8(kPaletteBytes);
  for (int i = 0; i < kPaletteBytes; ++i) pal8[size_t(i)] = UC(pal6[size_t(i)] << 2);
  ASSERT_TRUE(testing_support::writeFile(path, pcx_encoder::file(pixels.data(), pal8.data()))) << path;
}

// Two pictures with palettes of their own: the one shown is the last one
// loaded, "dezu0.pcx"'s. A missing picture leaves its zeroed buffer, so it
// shows black (the title fully transparent), and the palette is what the
// other load gave, or black. The scene plays on to its black end.
TEST(TembrelDemo, ShowsTheLastLoadedPaletteAndPlaysOnWithoutPictures) {
  Picture title, pic;
  for (int i = 0; i < kScreenBytes; ++i) {
    int x = i % 320, y = i / 320;
    pic.pixels[i] = UC(1 + (x ^ y) % 250);
    if (x >= 40 && x < 280 && (y % 23 == 5 || (x % 37 == 3 && y > 60))) title.pixels[i] = UC(100 + y % 100);
  }
  for (int i = 0; i < kPaletteBytes; ++i) pic.pal[i] = UC(i % 64), title.pal[i] = UC(63 - i % 61);
  const Picture none;
  struct Case {
    const char* what;
    bool haveTitle, havePic;
    const Bytes& shownPal;
  } cases[] = {{"both", true, true, pic.pal}, {"title only", true, false, title.pal},
               {"none", false, false, none.pal}};
  for (const Case& c : cases) {
    testing_support::TempDir dir("vgademo_scene");
    if (c.haveTitle) writePcx(dir.file("free.pcx"), title.pixels, title.pal);
    if (c.havePic) writePcx(dir.file("dezu0.pcx"), pic.pixels, pic.pal);
    SceneRun s;
    {
      InDir in(dir.path());
      s.run();
    }
    std::vector<std::size_t> loads = s.loads();
    ASSERT_EQ(loads.size(), 53u) << c.what;
    for (std::size_t i = s.firstFrame; i <= loads[1]; ++i)
      ASSERT_TRUE(std::equal(c.shownPal.begin(), c.shownPal.end(), s.rec.frames[i].dac.begin())) << c.what;
    expectTitleOverPicture(s.rec.screens[loads[1]], c.haveTitle ? title.pixels : none.pixels,
                           c.havePic ? pic.pixels : none.pixels);
    expectBlackEnd();
  }
}

// The committed pictures are what the generator makes, and are standard
// 256-colour PCX files: every run ends within its row.
TEST(TembrelDemo, ShippedPicturesAreTheGeneratorsStandardPcxFiles) {
  testing_support::TempDir dir("vgademo_pictures");
  std::string cmd = std::string(VGADEMO_BIN_DIR "/gen-pictures ") + dir.path().string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const char* name : {"dezu0.pcx", "free.pcx"}) {
    Bytes made = testing_support::readFile(dir.file(name));
    Bytes shipped = testing_support::readFile(std::string(VGADEMO_SOURCE_DIR "/assets/") + name);
    ASSERT_FALSE(made.empty()) << name;
    EXPECT_EQ(made, shipped) << name << " differs from what gen-pictures makes";

    const UC* h = shipped.data();
    EXPECT_EQ(h[0], 0x0A);
    EXPECT_EQ(h[1], 5);
    EXPECT_EQ(h[2], 1);
    EXPECT_EQ(h[3], 8);
    EXPECT_EQ(h[8] | h[9] << 8, 319);
    EXPECT_EQ(h[10] | h[11] << 8, 199);
    EXPECT_EQ(h[65], 1);
    EXPECT_EQ(h[66] | h[67] << 8, 320);
    EXPECT_EQ(shipped[shipped.size() - 769], 0x0C);
    std::size_t p = 128;
    for (int row = 0; row < 200; ++row)
      for (int x = 0; x < 320;) {
        int n = shipped[p] >= 0xC0 ? shipped[p++] & 0x3F : 1;
        ++p;
        ASSERT_GE(n, 1) << name;
        x += n;
        ASSERT_LE(x, 320) << name << " row " << row;
      }
    EXPECT_EQ(p, shipped.size() - 769) << name;
  }
  Picture dezu = loadPicture(VGADEMO_SOURCE_DIR "/assets/dezu0.pcx");
  Picture title = loadPicture(VGADEMO_SOURCE_DIR "/assets/free.pcx");
  std::set<UC> used(dezu.pixels.begin(), dezu.pixels.end());
  EXPECT_GT(used.size(), 200u);  // most of the palette
  EXPECT_EQ(title.pal, dezu.pal);
  std::set<UC> titleUsed(title.pixels.begin(), title.pixels.end());
  EXPECT_TRUE(titleUsed.count(0));
  for (UC c : titleUsed) EXPECT_TRUE(c == 0 || c >= 232) << int(c);
}

}  // namespace

// A front end ends a program by unwinding out of one of its frames (a stop
// signal, a capture's last frame). Wherever the scene stands then, in the
// drops, the strokes or the ripple, its buffers go with it: the heap holds
// no more afterwards than before (and the sanitizer build's leak check at
// the process's end sees the small ones too).
TEST(TembrelDemo, FreesItsBuffersWhereverTheProgramIsEnded) {
  struct Stopped {};
  struct StopAt : pc::Sink {
    std::uint64_t at = 0, seen = 0;  // at 0: never
    void frame(const pc::Frame&) override {
      if (++seen == at) throw Stopped{};
    }
  };
  InDir in(VGADEMO_SOURCE_DIR "/assets");
  auto runTo = [](std::uint64_t at) {
    StopAt sink;
    sink.at = at;
    pc::boot(pc::Clock::Virtual, &sink);
    _Initialize();
    try {
      Tembrel();
    } catch (const Stopped&) {
    }
    _CloseAll();
    pc::boot(pc::Clock::Virtual);
    return sink.seen;
  };
  std::uint64_t total = runTo(0);
  ASSERT_GT(total, 100u);
  for (std::uint64_t at : {std::uint64_t(2), total / 4, total / 2, total * 3 / 4, total - 20, total - 1}) {
    std::size_t before = mallinfo2().uordblks;
    EXPECT_EQ(runTo(at), at);
    std::size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + kScreenBytes) << "ended at frame " << at << " of " << total;
  }
}
