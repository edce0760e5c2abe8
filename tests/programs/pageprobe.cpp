// pageprobe: a program that says what it reads, a line each on standard
// output (the page's console), for the page's test of its keyboard, mouse
// and clock: "key N" for each getch, "left 1"/"left 0" as the held state of
// the grey Left changes, "mouse X Y B" as int 33h's position or buttons
// change (X the driver's 0..638), and "tick N" every 18th BIOS tick. It
// shows the mouse driver's cursor and ends at Escape.
#include <cstdio>

#include <vgademo/glib.h>
#include <vgademo/mouse.h>
#include <vgademo/pc.h>
#include <vgademo/run.h>

void pageprobe() {
  _Init0x13();
  pc::MouseRegs r{0x00, 0, 0, 0};
  pc::int33(r);
  r = {0x01, 0, 0, 0};
  pc::int33(r);
  int left = 0;
  UI mx = 0xFFFF, my = 0xFFFF, mb = 0xFFFF;
  SL tick = -1;
  std::printf("probe ready\n");
  for (;;) {
    _WaitVert();
    while (pc::kbhit()) {
      int c = pc::getch();
      std::printf("key %d\n", c);
      if (c == 27) {
        pc::int10(0x03);
        return;
      }
    }
    int held = pc::keyDown(0xE04B) ? 1 : 0;
    if (held != left) std::printf("left %d\n", left = held);
    r = {0x03, 0, 0, 0};
    pc::int33(r);
    if (r.bx != mb || r.cx != mx || r.dx != my) std::printf("mouse %u %u %u\n", mx = r.cx, my = r.dx, mb = r.bx);
    SL t = pc::biostime(0, 0);
    if (t / 18 != tick / 18) std::printf("tick %ld\n", long(t));
    tick = t;
  }
}

int main(int argc, char** argv) { return vgademo::run(pageprobe, argc, argv); }
