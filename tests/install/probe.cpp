// A program of one file, as a user writes it against the installed toolkit:
// it shows the first line of greeting.txt (read from the current
// directory) over a few frames of a rising palette, then leaves.
#include <cstdio>
#include <cstring>

#include <vgademo/glib.h>
#include <vgademo/hanout.h>
#include <vgademo/palette.h>
#include <vgademo/run.h>

namespace {

void probe() {
  char line[41] = "no greeting";
  if (std::FILE* f = std::fopen("greeting.txt", "rb")) {
    std::size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    line[std::strcspn(line, "\r\n")] = 0;
  }
  static char pal[768];
  _Init0x13();
  for (int frame = 0; frame < 32; ++frame) {
    for (int i = 0; i < 768; ++i) pal[i] = char((i / 3 + frame) % 64);
    _dDrawHLine(0, SI(100 + frame), 320, UC(frame + 1));
    gputs(8, 8, 15, line);
    _SetPalC(pal);
  }
  _Close0x13();
}

}  // namespace

int main(int argc, char** argv) { return vgademo::run(probe, argc, argv); }
