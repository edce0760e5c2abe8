// The mouse driver: int 33h and the host's pointer (see mouse.h).
//
// The host reports where its pointer is, not how far it moved. The driver
// follows that position: the x of a picture column is twice the column (the
// driver's 640 virtual columns over the screen's 320) and the y is the row,
// each clamped into the driver's range, so the drawn cursor is where the
// host's pointer is. The change between two reports is the mouse's motion:
// 2 mickeys per picture pixel each way, which the driver's default ratios
// (8 mickeys per 8 virtual pixels across, 16 per 8 down) turn back into the
// same 2 virtual columns and 1 row, and which keeps counting where the
// position stops at a range's edge, as a real mouse's motion did. A position
// set by function 04h holds until the host's pointer moves again.
#include "pc/mouse.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {
namespace {

// A mask row as it looks: '#' a set bit, '.' a clear one, leftmost pixel in
// bit 15 as the driver held it.
constexpr UI maskRow(const char (&row)[kCursorSize + 1]) {
  UI bits = 0;
  for (int i = 0; i < kCursorSize; ++i) {
    if (row[i] != '#' && row[i] != '.') throw "a mask row is made of # and .";
    bits = UI(bits << 1 | (row[i] == '#'));
  }
  return bits;
}

struct Masks {
  UI screen[kCursorSize];
  UI cursor[kCursorSize];
};

// The arrow, its hot spot at the tip (row 0, column 0). Each pixel under it
// is ANDed with FFh where the screen mask has a bit (00h where not), then
// XORed with 0Fh, white in the BIOS palette, where the cursor mask has one:
// a white arrow with a black rim, the screen showing around it.
constexpr Masks kArrow = {
    {maskRow(".###############"), maskRow("..##############"),
     maskRow("...#############"), maskRow("....############"),
     maskRow(".....###########"), maskRow("......##########"),
     maskRow(".......#########"), maskRow("........########"),
     maskRow(".........#######"), maskRow("..........######"),
     maskRow("...........#####"), maskRow(".......#########"),
     maskRow("...#....########"), maskRow("..##....########"),
     maskRow("#####....#######"), maskRow("#####....#######")},
    {maskRow("................"), maskRow("................"),
     maskRow(".#.............."), maskRow(".##............."),
     maskRow(".###............"), maskRow(".####..........."),
     maskRow(".#####.........."), maskRow(".######........."),
     maskRow(".#######........"), maskRow(".########......."),
     maskRow(".#####.........."), maskRow(".##.##.........."),
     maskRow(".#...##........."), maskRow(".....##........."),
     maskRow("......##........"), maskRow("................")}};
constexpr int kHotX = 0, kHotY = 0;
constexpr UC kCursorColour = 0x0F;

MouseDriver& d = m.mouse;

bool onScreen(int sx, int sy) { return sx >= 0 && sx < kScreenW && sy >= 0 && sy < kScreenH; }

// Where the cursor's top-left pixel goes for the driver's position.
int screenX() { return (d.x >> 1) - kHotX; }
int screenY() { return d.y - kHotY; }

bool wantsCursor() { return d.flag == 0 && m.mode == 0x13; }

void restore() {
  if (!d.drawn) return;
  for (int r = 0; r < kCursorSize; ++r)
    for (int c = 0; c < kCursorSize; ++c)
      if (onScreen(d.drawnX + c, d.drawnY + r))
        videoMemory[d.drawnX + c + kScreenW * (d.drawnY + r)] = d.under[r][c];
  d.drawn = false;
}

void draw() {
  d.drawnX = screenX();
  d.drawnY = screenY();
  for (int r = 0; r < kCursorSize; ++r) {
    for (int c = 0; c < kCursorSize; ++c) {
      if (!onScreen(d.drawnX + c, d.drawnY + r)) continue;
      UC& p = videoMemory[d.drawnX + c + kScreenW * (d.drawnY + r)];
      d.under[r][c] = p;
      UI bit = UI(0x8000 >> c);
      UC andMask = (kArrow.screen[r] & bit) ? 0xFF : 0x00;
      UC xorMask = (kArrow.cursor[r] & bit) ? kCursorColour : 0x00;
      p = UC((p & andMask) ^ xorMask);
    }
  }
  d.drawn = true;
}

// After any change of the position or the flag: the cursor is taken off
// the screen before it moves and put on again where it now is.
void update() {
  if (d.drawn && (!wantsCursor() || d.drawnX != screenX() || d.drawnY != screenY())) restore();
  if (!d.drawn && wantsCursor()) draw();
}

// The position as the driver reports it: in mode 13h x moves in steps of 2,
// in text mode both move in steps of 8, one character cell.
int reportX() {
  if (m.mode == 0x13) return d.x & ~1;
  if (m.mode == 0x03) return d.x & ~7;
  return d.x;
}
int reportY() { return m.mode == 0x03 ? d.y & ~7 : d.y; }

void clampPosition() {
  d.x = std::clamp(d.x, d.minX, d.maxX);
  d.y = std::clamp(d.y, d.minY, d.maxY);
}

void reset() {
  restore();
  MouseDriver fresh;
  fresh.called = true;
  fresh.buttons = d.buttons;  // the buttons stay as the hand holds them
  fresh.hostKnown = d.hostKnown;
  fresh.hostX = d.hostX;
  fresh.hostY = d.hostY;
  d = fresh;
}

void setRange(int& lo, int& hi, UI a, UI b) {
  int from = SI(a), to = SI(b);
  lo = std::min(from, to);
  hi = std::max(from, to);
  clampPosition();
  update();
}

void buttonEvents(MouseRegs& r, UI* counts, int* xs, int* ys) {
  unsigned button = r.bx;
  r.ax = UI(d.buttons);
  if (button > 2) {  // no such button: nothing counted, the current position
    r.bx = 0;
    r.cx = UI(reportX());
    r.dx = UI(reportY());
    return;
  }
  r.bx = counts[button];
  r.cx = UI(xs[button]);
  r.dx = UI(ys[button]);
  counts[button] = 0;
}

}  // namespace

void int33(MouseRegs& r) {
  d.called = true;
  switch (r.ax) {
    case 0x00:
      reset();
      r.ax = 0xFFFF;
      r.bx = 3;
      break;
    case 0x01:
      if (d.flag < 0) ++d.flag;
      update();
      break;
    case 0x02:
      if (d.flag > -32768) --d.flag;  // a 16-bit flag that never wraps to shown
      update();
      break;
    case 0x03:
      r.bx = UI(d.buttons);
      r.cx = UI(reportX());
      r.dx = UI(reportY());
      break;
    case 0x04:
      d.x = SI(r.cx);
      d.y = SI(r.dx);
      clampPosition();
      update();
      break;
    case 0x05: buttonEvents(r, d.presses, d.pressX, d.pressY); break;
    case 0x06: buttonEvents(r, d.releases, d.releaseX, d.releaseY); break;
    case 0x07: setRange(d.minX, d.maxX, r.cx, r.dx); break;
    case 0x08: setRange(d.minY, d.maxY, r.cx, r.dx); break;
    case 0x0B:
      r.cx = d.mickeysX;
      r.dx = d.mickeysY;
      d.mickeysX = d.mickeysY = 0;
      break;
    default: break;
  }
  advance(kMouseCallTicks);
}

void mouseModeSet() {
  d.drawn = false;  // its pixels went with the old screen
  d.flag = -1;
}

void mouseMoveTo(int x, int y) {
  // Far outside any picture. The counters hold twice the change of the
  // host's position since their read, so within these bounds they never
  // pass the driver's 16 signed bits.
  x = std::clamp(x, -8192, 8191);
  y = std::clamp(y, -8192, 8191);
  if (d.hostKnown && x == d.hostX && y == d.hostY) return;  // a still pointer moves nothing
  if (d.hostKnown) {
    d.mickeysX = UI(d.mickeysX + 2 * (x - d.hostX));
    d.mickeysY = UI(d.mickeysY + 2 * (y - d.hostY));
  }
  d.hostKnown = true;
  d.hostX = x;
  d.hostY = y;
  d.x = 2 * x;
  d.y = y;
  clampPosition();
  update();
}

void mouseButtons(unsigned buttons) {
  buttons &= 7;
  unsigned changed = d.buttons ^ buttons;
  for (int b = 0; b < 3; ++b) {
    unsigned bit = 1u << b;
    if (!(changed & bit)) continue;
    if (buttons & bit) {
      ++d.presses[b];
      d.pressX[b] = reportX();
      d.pressY[b] = reportY();
    } else {
      ++d.releases[b];
      d.releaseX[b] = reportX();
      d.releaseY[b] = reportY();
    }
  }
  d.buttons = buttons;
}

bool mouseCursorShown() { return wantsCursor(); }
bool mouseInUse() { return d.called; }

}  // namespace pc
