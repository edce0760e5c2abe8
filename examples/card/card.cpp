// card: a greeting card whose text is read at run time. card.txt (UTF-8,
// one line of the card per line, from the current directory) is converted
// to Johab with johab::fromUtf8 and drawn centred with the multi-colour
// glyphs (_MCFlag = 1: row r of a glyph in colour c + r), so each line is a
// ten-entry colour ramp. The card fades in from black, the ramp then cycles
// one entry per frame (rotatePalette and _SetPalC, the frame clock) until a
// key or twenty seconds, and the card fades out.
//
// A missing file or a character without a Johab code is reported on stderr
// and on the screen, in ASCII, and the card ends on a key or after ten
// seconds: nothing is drawn from text that did not convert.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vgademo/glib.h>
#include <vgademo/hanout.h>
#include <vgademo/johab.h>
#include <vgademo/palette.h>
#include <vgademo/pc.h>
#include <vgademo/run.h>

namespace {

constexpr int kRampFirst = 16;   // entries 16..25: the glyph rows' colours
constexpr int kRampSize = 10;    // one entry per row of the 8 x 10 glyphs
constexpr int kShadow = 1;       // entry 1: the shadow
constexpr int kLineHeight = 16;
constexpr int kMaxLines = 10;    // what fits on the screen
constexpr long kMaxFileBytes = 4096;

// The file through the C library, as the picture loader reads its files.
bool readFile(const char* name, std::string& text) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  char block[512];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0 && long(text.size()) < kMaxFileBytes)
    text.append(block, n);
  std::fclose(f);
  if (long(text.size()) > kMaxFileBytes) text.resize(kMaxFileBytes);
  return true;
}

// Johab lines, split at each newline; a carriage return before it goes too.
std::vector<std::string> splitLines(const std::string& johabText) {
  std::vector<std::string> lines(1);
  for (char c : johabText) {
    if (c == '\n') {
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  if (lines.back().empty()) lines.pop_back();
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  return lines;
}

// Width in pixels as gputs advances: 6 per ASCII character, 9 per syllable.
int widthOf(const std::string& line) {
  int w = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (UC(line[i]) >= 0x80) ++i, w += 9;
    else w += 6;
  }
  return w;
}

// The card's palette: black, a dark blue shadow, a warm ramp for the text.
void makeCardPalette(UC* pal) {
  std::memset(pal, 0, kPaletteBytes);
  UC* shadow = pal + 3 * kShadow;
  shadow[0] = 4, shadow[1] = 4, shadow[2] = 20;
  for (int r = 0; r < kRampSize; ++r) {
    UC* c = pal + 3 * (kRampFirst + r);
    c[0] = 63, c[1] = UC(20 + 4 * r), c[2] = UC(10 + 3 * r);
  }
}

void drawLines(const std::vector<std::string>& lines) {
  _MCFlag = 1;
  _BkColor = SC(kShadow);
  int top = (200 - int(lines.size()) * kLineHeight) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int x = (320 - widthOf(lines[i])) / 2;
    gputs(SI(x < 0 ? 0 : x), SI(top + int(i) * kLineHeight), SC(kRampFirst),
          const_cast<char*>(lines[i].c_str()));
  }
}

// A fault goes to stderr and, in the BIOS palette's colours, to the screen.
void showError(const std::string& why) {
  std::fprintf(stderr, "card: %s\n", why.c_str());
  _MCFlag = 0;
  _BkColor = 8;
  gputs(8, 80, 12, const_cast<char*>("card.txt cannot be shown:"));
  gputs(8, 96, 15, const_cast<char*>(why.c_str()));
  for (int frame = 0; frame < 700 && !pc::kbhit(); ++frame) _WaitVert();
}

// Fades from one palette to another, one mix per displayed frame. The last
// mix is loaded after a retrace; one more retrace puts it on the screen
// before anything else (the mode switch at the end) can happen.
void fadeTo(UC* from, UC* to, int frames) {
  for (int i = 0; i <= frames; ++i) SetHalfPalette(to, from, SI(100 * i / frames));
  _WaitVert();
}

}  // namespace

void card() {
  _Init0x13();
  std::string utf8;
  if (!readFile("card.txt", utf8)) {
    showError("card.txt not found in the current directory");
  } else if (johab::Result text = johab::fromUtf8(utf8); !text.ok()) {
    showError("card.txt: " + text.message());
  } else {
    // Black first, so the text is drawn unseen and fades in.
    SetZeroPlt();
    drawLines(splitLines(text.bytes));
    makeCardPalette(_Palette);
    fadeTo(_TmpPlt, _Palette, 50);
    for (int frame = 0; frame < 1400 && !pc::kbhit(); ++frame) {
      rotatePalette(reinterpret_cast<char*>(_Palette), kRampSize, kRampFirst, 0);
      _SetPalC(reinterpret_cast<char*>(_Palette));
    }
    fadeTo(_Palette, _TmpPlt, 50);
  }
  while (pc::kbhit()) pc::getch();
  _Close0x13();
}

int main(int argc, char** argv) { return vgademo::run(card, argc, argv); }
