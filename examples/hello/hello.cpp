// hello: the smallest program to copy. It enters mode 13h, prints a line of
// ASCII and Hangul with the text output's one-pixel shadow, waits for a key
// (ten seconds at most, so that a run with no keys ends), and goes back to
// text mode. The Korean is written as UTF-8 in the source and turned into
// Johab, the text output's encoding, at compile time.
#include <vgademo/glib.h>
#include <vgademo/hanout.h>
#include <vgademo/johab.h>
#include <vgademo/pc.h>
#include <vgademo/run.h>

constexpr auto kGreeting = johab::encode(u8"Hello, 안녕하세요!");

void hello() {
  _Init0x13();  // clears the screen and loads the BIOS palette
  _MCFlag = 0;  // one colour per glyph
  _BkColor = 8;  // the shadow in the BIOS palette's dark grey
  gputs(100, 95, 15, const_cast<char*>(kGreeting.c_str()));
  // A retrace wait is the frame clock: 700 frames are ten seconds.
  for (int frame = 0; frame < 700 && !pc::kbhit(); ++frame) _WaitVert();
  if (pc::kbhit()) pc::getch();
  _Close0x13();
}

int main(int argc, char** argv) { return vgademo::run(hello, argc, argv); }
