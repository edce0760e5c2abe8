// sprites: the classic sprite loop on the off-screen buffer. A background
// is drawn once into _VBuff; every frame each ball's old place is restored
// from the block saved under it, the balls move, the block under each new
// place is saved with _GetImage, the ball is put with _PutImage, and the
// whole buffer goes to the screen with one _VBuffToScr just after the
// retrace starts, so no frame ever shows a half-drawn picture. The balls
// bounce off the screen's edges; the run ends on a key or after ten seconds.
//
// _PutImage copies every byte of its block, so a ball is a square block
// whose corners are the sky colour it flies through.
#include <cstring>

#include <vgademo/glib.h>
#include <vgademo/palette.h>
#include <vgademo/pc.h>
#include <vgademo/run.h>

namespace {

constexpr int kSize = 16;  // a ball is a 16 x 16 image block
constexpr int kBalls = 5;
constexpr int kGround = 170;  // the first row of the ground
constexpr UC kSky = 1, kGrass = 2, kBall = 3;

// The ball's artwork, one row per line: '#' the ball, '+' its highlight.
constexpr const char* kBallArt[kSize] = {
    "......####......", "....########....", "...##########...", "..###++#######..",
    ".###++++#######.", ".###++#########.", "################", "################",
    "################", "################", ".##############.", ".##############.",
    "..############..", "...##########...", "....########....", "......####......",
};

struct Ball {
  int x, y, dx, dy;
  UC under[kSize * kSize];  // what the ball covers in _VBuff
};
Ball balls[kBalls];
UC ballImage[kBalls][kSize * kSize];

void makeBall(UC* img, UC color) {
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) {
      char a = kBallArt[r][c];
      img[r * kSize + c] = a == '#' ? color : a == '+' ? UC(15) : kSky;
    }
}

// Sky, ground and a horizon line, and the colours: 1 sky, 2 grass, 3..7 balls.
void drawBackground() {
  UC pal[kPaletteBytes];
  _GetPal(reinterpret_cast<char*>(pal));  // keep the BIOS colours, 15 is white
  const UC colors[8][3] = {{0, 0, 0}, {12, 24, 50}, {8, 36, 8}, {63, 16, 16},
                           {63, 48, 0}, {16, 48, 63}, {48, 16, 63}, {20, 63, 20}};
  std::memcpy(pal, colors, sizeof colors);
  _SetPalC(reinterpret_cast<char*>(pal));
  _FillScr(kSky);
  for (int y = kGround; y < kScreenH; ++y) _DrawHLine(0, SI(y), SI(kScreenW), kGrass);
  _DrawHLine(0, SI(kGround), SI(kScreenW), 15);
}

void startBalls() {
  for (int i = 0; i < kBalls; ++i) {
    Ball& b = balls[i];
    b.x = 20 + 60 * i, b.y = 10 + 25 * i, b.dx = i % 2 ? -(1 + i) : 1 + i, b.dy = 1 + i % 3;
    makeBall(ballImage[i], UC(kBall + i));
  }
}

// Bounces inside the sky: a block never leaves the screen, so its rows
// never run on into the next row of the buffer.
void move(Ball& b) {
  b.x += b.dx, b.y += b.dy;
  if (b.x < 0 || b.x > kScreenW - kSize) b.dx = -b.dx, b.x += 2 * b.dx;
  if (b.y < 0 || b.y > kGround - kSize) b.dy = -b.dy, b.y += 2 * b.dy;
}

}  // namespace

void sprites() {
  _Init0x13();
  drawBackground();
  startBalls();
  for (Ball& b : balls) _GetImage(SI(b.x), SI(b.y), kSize, kSize, b.under);
  for (int frame = 0; frame < 700 && !pc::kbhit(); ++frame) {
    // Restore in the reverse order of saving, so overlapping balls unwind.
    for (int i = kBalls - 1; i >= 0; --i) _PutImage(SI(balls[i].x), SI(balls[i].y), kSize, kSize, balls[i].under);
    for (int i = 0; i < kBalls; ++i) {
      move(balls[i]);
      _GetImage(SI(balls[i].x), SI(balls[i].y), kSize, kSize, balls[i].under);
      _PutImage(SI(balls[i].x), SI(balls[i].y), kSize, kSize, ballImage[i]);
    }
    _WaitVert();
    _VBuffToScr();
  }
  while (pc::kbhit()) pc::getch();
  _Close0x13();
}

int main(int argc, char** argv) { return vgademo::run(sprites, argc, argv); }
