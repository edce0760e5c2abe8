// keyprobe: what a program reads of the keyboard, the mouse and the clock,
// one line on stderr for each thing read, for the tests of every front end.
// Each frame, paced by the retrace, it prints
//   getch N          each value getch gives (an extended key: 0, then its scan code)
//   down SCAN, up SCAN   a watched key going down or up (pc::keyDown; E0xx a grey key)
//   mouse X Y B      int 33h's position or buttons changed
//   tick T           the BIOS tick count, about once a second
// It shows the mouse cursor, and ends on Esc or after a minute of frames.
#include <cstdio>
#include <iterator>

#include <vgademo/glib.h>
#include <vgademo/mouse.h>
#include <vgademo/pc.h>
#include <vgademo/run.h>

namespace {

// The keys whose held state it watches, by scan code: the arrows, a, the
// left Shift and Ctrl, Enter, and F12 and Print Screen, which no front end
// lets through (they are its screenshot keys).
constexpr UI kWatched[] = {0xE04B, 0xE04D, 0xE048, 0xE050, 0x1E, 0x2A, 0x1D, 0x1C, 0x58, 0xE037};
constexpr int kFrameLimit = 70 * 60;

void say(const char* fmt, unsigned a, unsigned b = 0, unsigned c = 0) {
  std::fprintf(stderr, fmt, a, b, c);
  std::fflush(stderr);
}

}  // namespace

void keyprobe() {
  _Init0x13();
  for (int y = 60; y < 140; ++y) _DrawHLine(80, SI(y), 160, 7);  // something to see
  pc::MouseRegs r{0x00, 0, 0, 0};
  pc::int33(r);
  r.ax = 0x01;
  pc::int33(r);
  bool held[std::size(kWatched)] = {};
  unsigned mx = ~0u, my = ~0u, mb = ~0u;
  long lastSecond = -1;
  bool extendedNext = false, done = false;
  for (int frame = 0; frame < kFrameLimit && !done; ++frame) {
    _WaitVert();
    while (pc::kbhit()) {
      int c = pc::getch();
      say("getch %u\n", unsigned(c));
      if (c == 27 && !extendedNext) done = true;
      extendedNext = c == 0 && !extendedNext;
    }
    for (std::size_t i = 0; i < std::size(kWatched); ++i) {
      bool down = pc::keyDown(kWatched[i]) != 0;
      if (down != held[i]) say(down ? "down %X\n" : "up %X\n", kWatched[i]);
      held[i] = down;
    }
    r = {0x03, 0, 0, 0};
    pc::int33(r);
    if (r.cx != mx || r.dx != my || r.bx != mb) say("mouse %u %u %u\n", mx = r.cx, my = r.dx, mb = r.bx);
    long ticks = pc::biostime(0, 0);
    if (ticks / 18 != lastSecond) say("tick %u\n", unsigned(ticks), 0, 0), lastSecond = ticks / 18;
  }
  _Close0x13();
}

int main(int argc, char** argv) { return vgademo::run(keyprobe, argc, argv); }
