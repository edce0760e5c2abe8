// The keyboard controller, the BIOS's int 9 handler and int 16h, and the
// runtime's kbhit and getch over them (keyboard.h).
#include "pc/keyboard.h"

#include <array>
#include <cstddef>

#include "pc/machine.h"

namespace pc {

bool KeyBuffer::push(UI word) {
  if ((tail + 1) % kSlots == head) return false;  // the BIOS drops it
  words[tail] = word;
  tail = (tail + 1) % kSlots;
  return true;
}

UI KeyBuffer::pop() {
  UI w = words[head];
  head = (head + 1) % kSlots;
  return w;
}

namespace {

// --- The BIOS's translation tables -------------------------------------------
// For each key, the word it gives alone, with Shift, with Ctrl and with
// Alt; 0 where the combination gives none. A character byte F0h (with a
// scan code) is the BIOS's mark for a word only the enhanced services give
// (as 00h); the standard ones drop it, as they drop scan codes above 84h.
// For the keypad's digit keys the first column is the cursor key (Num Lock
// off) and the second the digit (Num Lock on); Shift swaps them.
struct KeyWords {
  UI normal, shift, ctrl, alt;
};

constexpr KeyWords letter(UC scan, char c) {
  return {UI(scan << 8 | UC(c)), UI(scan << 8 | UC(c - 'a' + 'A')), UI(scan << 8 | UC(c - 'a' + 1)), UI(scan << 8)};
}
constexpr KeyWords fn(UC scan, UC shiftScan, UC ctrlScan, UC altScan) {
  return {UI(scan << 8), UI(shiftScan << 8), UI(ctrlScan << 8), UI(altScan << 8)};
}

constexpr int kScans = 0x59;
constexpr KeyWords kNoKey = {0, 0, 0, 0};

constexpr auto kMain = [] {
  std::array<KeyWords, kScans> t{};
  t[0x01] = {0x011B, 0x011B, 0x011B, 0x01F0};  // Esc
  // The digit row: Alt gives 78h..83h.
  const char digits[] = "1234567890-=", shifted[] = "!@#$%^&*()_+";
  for (int i = 0; i < 12; ++i) {
    UC scan = UC(0x02 + i);
    t[scan] = {UI(scan << 8 | UC(digits[i])), UI(scan << 8 | UC(shifted[i])), 0, UI((0x78 + i) << 8)};
  }
  t[0x03].ctrl = 0x0300;  // Ctrl+2: NUL
  t[0x07].ctrl = 0x071E;  // Ctrl+6: RS
  t[0x0C].ctrl = 0x0C1F;  // Ctrl+-: US
  t[0x0E] = {0x0E08, 0x0E08, 0x0E7F, 0x0EF0};  // Backspace
  t[0x0F] = {0x0F09, 0x0F00, 0x9400, 0xA500};  // Tab
  const char rows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const UC firsts[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i) t[std::size_t(firsts[r] + i)] = letter(UC(firsts[r] + i), rows[r][i]);
  t[0x1A] = {0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0};  // [ {
  t[0x1B] = {0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0};  // ] }
  t[0x1C] = {0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0};  // Enter
  t[0x27] = {0x273B, 0x273A, 0, 0x27F0};       // ; :
  t[0x28] = {0x2827, 0x2822, 0, 0x28F0};       // ' "
  t[0x29] = {0x2960, 0x297E, 0, 0x29F0};       // ` ~
  t[0x2B] = {0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0};  // \ |
  t[0x33] = {0x332C, 0x333C, 0, 0x33F0};       // , <
  t[0x34] = {0x342E, 0x343E, 0, 0x34F0};       // . >
  t[0x35] = {0x352F, 0x353F, 0, 0x35F0};       // / ?
  t[0x37] = {0x372A, 0x372A, 0x9600, 0x37F0};  // keypad *
  t[0x39] = {0x3920, 0x3920, 0x3920, 0x3920};  // Space
  for (int i = 0; i < 10; ++i)                 // F1..F10
    t[std::size_t(0x3B + i)] = fn(UC(0x3B + i), UC(0x54 + i), UC(0x5E + i), UC(0x68 + i));
  // The keypad. Alt with a digit key composes a character code in the
  // BIOS; that is not modelled, and the combination gives nothing.
  t[0x47] = {0x4700, 0x4737, 0x7700, 0};
  t[0x48] = {0x4800, 0x4838, 0x8D00, 0};
  t[0x49] = {0x4900, 0x4939, 0x8400, 0};
  t[0x4A] = {0x4A2D, 0x4A2D, 0x8E00, 0x4AF0};
  t[0x4B] = {0x4B00, 0x4B34, 0x7300, 0};
  t[0x4C] = {0x4CF0, 0x4C35, 0x8F00, 0};
  t[0x4D] = {0x4D00, 0x4D36, 0x7400, 0};
  t[0x4E] = {0x4E2B, 0x4E2B, 0x9000, 0x4EF0};
  t[0x4F] = {0x4F00, 0x4F31, 0x7500, 0};
  t[0x50] = {0x5000, 0x5032, 0x9100, 0};
  t[0x51] = {0x5100, 0x5133, 0x7600, 0};
  t[0x52] = {0x5200, 0x5230, 0x9200, 0};
  t[0x53] = {0x5300, 0x532E, 0x9300, 0};
  t[0x57] = fn(0x85, 0x87, 0x89, 0x8B);  // F11
  t[0x58] = fn(0x86, 0x88, 0x8A, 0x8C);  // F12
  return t;
}();

// The grey keys after E0h: character E0h marks them, or for keypad Enter
// and / the scan code E0h.
KeyWords greyKey(int scan) {
  switch (scan) {
    case 0x1C: return {0xE00D, 0xE00D, 0xE00A, 0xA600};  // keypad Enter
    case 0x35: return {0xE02F, 0xE02F, 0x9500, 0xA400};  // keypad /
    case 0x47: return {0x47E0, 0x47E0, 0x77E0, 0x9700};  // Home
    case 0x48: return {0x48E0, 0x48E0, 0x8DE0, 0x9800};  // Up
    case 0x49: return {0x49E0, 0x49E0, 0x84E0, 0x9900};  // Page Up
    case 0x4B: return {0x4BE0, 0x4BE0, 0x73E0, 0x9B00};  // Left
    case 0x4D: return {0x4DE0, 0x4DE0, 0x74E0, 0x9D00};  // Right
    case 0x4F: return {0x4FE0, 0x4FE0, 0x75E0, 0x9F00};  // End
    case 0x50: return {0x50E0, 0x50E0, 0x91E0, 0xA000};  // Down
    case 0x51: return {0x51E0, 0x51E0, 0x76E0, 0xA100};  // Page Down
    case 0x52: return {0x52E0, 0x52E0, 0x92E0, 0xA200};  // Insert
    case 0x53: return {0x53E0, 0x53E0, 0x93E0, 0xA300};  // Delete
    default: return kNoKey;
  }
}

bool isLetter(int scan) {
  int c = kMain[std::size_t(scan)].normal & 0xFF;
  return c >= 'a' && c <= 'z';
}
bool isKeypadDigit(int scan) { return scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E; }

// --- The BIOS's int 9 handler -------------------------------------------------

// Shift flags at 0040:0017h, 0018h and 0096h.
constexpr UC kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
constexpr UC kScrollOn = 0x10, kNumOn = 0x20, kCapsOn = 0x40, kInsertOn = 0x80;
constexpr UC kLeftCtrlDown = 0x01, kLeftAltDown = 0x02;
constexpr UC kScrollDown = 0x10, kNumDown = 0x20, kCapsDown = 0x40, kInsertDown = 0x80;
constexpr UC kAfterE0 = 0x02, kRightCtrlDown = 0x04, kRightAltDown = 0x08;

Keyboard& kb() { return m.keys; }

// A shift or toggle key going down (make) or up; false when `code` is none.
bool shiftKey(int code, bool extended, bool make) {
  Keyboard& k = kb();
  auto set = [make](UC& flags, UC bit) { flags = make ? UC(flags | bit) : UC(flags & ~bit); };
  auto toggle = [make](UC& held, UC heldBit, UC& state, UC stateBit) {
    if (make && !(held & heldBit)) state ^= stateBit;  // a repeat does not toggle again
    held = make ? UC(held | heldBit) : UC(held & ~heldBit);
  };
  switch (code) {
    case 0x2A: if (!extended) set(k.flags17, kLeftShift); return true;  // E0 2A: the keyboard's
    case 0x36: if (!extended) set(k.flags17, kRightShift); return true; // own shift, ignored
    case 0x1D:
      set(extended ? k.flags96 : k.flags18, extended ? kRightCtrlDown : kLeftCtrlDown);
      break;
    case 0x38:
      set(extended ? k.flags96 : k.flags18, extended ? kRightAltDown : kLeftAltDown);
      break;
    case 0x3A: if (extended) return false; toggle(k.flags18, kCapsDown, k.flags17, kCapsOn); return true;
    case 0x45: if (extended) return false; toggle(k.flags18, kNumDown, k.flags17, kNumOn); return true;
    case 0x46: if (extended) return false; toggle(k.flags18, kScrollDown, k.flags17, kScrollOn); return true;
    default: return false;
  }
  // Bits 2 and 3 of 0017h: either Ctrl, either Alt.
  k.flags17 = UC((k.flags17 & ~(kCtrl | kAlt)) |
                 ((k.flags18 & kLeftCtrlDown) || (k.flags96 & kRightCtrlDown) ? kCtrl : 0) |
                 ((k.flags18 & kLeftAltDown) || (k.flags96 & kRightAltDown) ? kAlt : 0));
  return true;
}

// The word a make code gives in the present shift state; 0 for none.
UI translate(int scan, bool extended) {
  const Keyboard& k = kb();
  KeyWords w = extended ? greyKey(scan) : scan < kScans ? kMain[std::size_t(scan)] : kNoKey;
  bool shift = k.flags17 & (kLeftShift | kRightShift);
  if (k.flags17 & kAlt) return w.alt;
  if (k.flags17 & kCtrl) return w.ctrl;
  if (!extended && isLetter(scan) && (k.flags17 & kCapsOn)) shift = !shift;
  if (!extended && isKeypadDigit(scan) && (k.flags17 & kNumOn)) shift = !shift;
  return shift ? w.shift : w.normal;
}

// The keyboard interrupt: the byte reaches port 60h and, unless an
// interrupt is still unacknowledged, vector 9 runs.
void sendByte(UC b) {
  Keyboard& k = kb();
  k.port60 = b;
  if (k.inService) return;
  k.inService = true;
  if (k.vector9) k.vector9();
  else biosInt9();
}

bool sendKey(int scan, bool extended, bool make) {
  std::size_t before = std::size_t(kb().buffer.count());
  if (extended) sendByte(0xE0);
  sendByte(UC(make ? scan : scan | 0x80));
  return std::size_t(kb().buffer.count()) > before;
}

// The standard services' view of a word: the grey keys as the keys they
// copy (character 00h, keypad Enter and / their own scan codes), and 0 for
// -1 for a word they cannot give.
int standardWord(UI w) {
  UC scan = UC(w >> 8), ch = UC(w & 0xFF);
  if (scan == 0xE0) scan = ch == 0x2F ? 0x35 : 0x1C;
  else if (ch == 0xE0 && scan != 0) ch = 0;
  if (scan > 0x84 || (ch == 0xF0 && scan != 0)) return -1;
  return scan << 8 | ch;
}

int enhancedWord(UI w) { return (w & 0xFF) == 0xF0 && (w >> 8) != 0 ? w & 0xFF00 : w; }

// The oldest word the service can give, or -1 for none; the standard
// services take the words they cannot give out of the buffer, as the BIOS
// did.
int peekWord(bool enhanced) {
  KeyBuffer& b = kb().buffer;
  while (b.count() > 0) {
    int w = enhanced ? enhancedWord(b.front()) : standardWord(b.front());
    if (w >= 0) return w;
    b.pop();
  }
  return -1;
}

// Waits frame by frame for a word, as int 16h AH=00h/10h spins in the BIOS
// until the keyboard interrupt brings one.
int readWord(bool enhanced) {
  int w;
  while ((w = peekWord(enhanced)) < 0) waitNextRetrace();
  kb().buffer.pop();
  return w;
}

// int 16h AH=01h/11h as a C call: the word, 0 for none (ZF set), and -1
// for the one word that is 0000h (Ctrl+Break's).
int peekResult(bool enhanced) {
  int w = peekWord(enhanced);
  return w < 0 ? 0 : w == 0 ? -1 : w;
}

// The pacing rule: a program that only polls the keyboard would run
// thousands of times per displayed frame on a current CPU. When no key is
// waiting, the previous poll found none either, and no frame has started
// since then, the poll waits for the next frame start. Loops paced by a
// retrace wait never notice, and neither does a loop that drains waiting
// keys. kbhit and the int 16h peeks each keep their own mark, so that one
// of each in a loop does not wait twice.
bool pacedPoll(PollMark& mark, bool (*waiting)()) {
  touched();  // a poll that finds a key waiting moves no time, but it is a touch
  if (waiting()) {
    mark.marked = false;
    return true;
  }
  if (mark.marked && mark.retraces == m.retraces) waitNextRetrace();
  mark.retraces = m.retraces;
  mark.marked = true;
  return waiting();
}

}  // namespace

void biosInt9() {
  Keyboard& k = kb();
  UC b = k.port60;
  bool extended = k.flags96 & kAfterE0;
  if (b == 0xE0) {
    k.flags96 |= kAfterE0;
  } else {
    k.flags96 &= UC(~kAfterE0);
    int scan = b & 0x7F;
    bool make = !(b & 0x80);
    if (!shiftKey(scan, extended, make) && make && scan != 0) {
      UI w = translate(scan, extended);
      // Insert toggles its flag, held or not, when it gives the Insert word.
      bool insert = scan == 0x52 && (w == 0x5200 || w == 0x52E0);
      if (insert && !(k.flags18 & kInsertDown)) k.flags17 ^= kInsertOn;
      if (insert) k.flags18 |= kInsertDown;
      if (w != 0) k.buffer.push(w);  // a full buffer loses it
    } else if (!make && scan == 0x52) {
      k.flags18 &= UC(~kInsertDown);
    }
  }
  keyboardEoi();
}

void keyboardEoi() { kb().inService = false; }

// --- The front ends' side -------------------------------------------------------

bool keyMake(int scan, bool extended) {
  if (scan < 0x01 || scan > 0x7F) return false;
  kb().down[extended][scan] = true;
  return sendKey(scan, extended, true);
}

void keyBreak(int scan, bool extended) {
  if (scan < 0x01 || scan > 0x7F) return;
  kb().down[extended][scan] = false;
  sendKey(scan, extended, false);
}

void releaseKeys() {
  for (int e = 0; e < 2; ++e)
    for (int s = 1; s < 128; ++s)
      if (kb().down[e][s]) keyBreak(s, e != 0);
}

// The word of character `code` as its key gives it: the first key of the
// BIOS's tables (alone, then with Shift, then Ctrl) that types it, or scan
// code 0 for a character no key gives (as the BIOS's Alt+keypad entry).
// Character 00h has no key of its own and is the word 0000h.
bool pushKey(int code) {
  if (code < 0 || code > 0xFF) return false;
  UI word = UI(code);
  for (int s = 1; s < kScans && code != 0 && word == UI(code); ++s) {
    for (UI w : {kMain[std::size_t(s)].normal, kMain[std::size_t(s)].shift, kMain[std::size_t(s)].ctrl}) {
      if (w != 0 && (w & 0xFF) == code && !isKeypadDigit(s)) {
        word = w;
        break;
      }
    }
  }
  return kb().buffer.push(word);
}

int keysWaiting() { return kb().buffer.count(); }

// --- The program's side ---------------------------------------------------------

InterruptHandler getvect(int n) { return n == 9 ? (kb().vector9 ? kb().vector9 : biosInt9) : nullptr; }

void setvect(int n, InterruptHandler handler) {
  if (n != 9) return;
  kb().vector9 = handler == biosInt9 ? nullptr : handler;
}

// A key by its scan code, E0h in the high byte for a grey key: held or not.
int keyDown(UI key) {
  UI prefix = key >> 8, scan = key & 0xFF;
  bool held = (prefix == 0 || prefix == 0xE0) && scan < 0x80 && kb().down[prefix == 0xE0][scan];
  advance(kPortTicks);
  return held ? 1 : 0;
}

int bioskey(int cmd) {
  switch (cmd) {
    case 0x00: return readWord(false);
    case 0x10: return readWord(true);
    case 0x01: return pacedPoll(kb().peekMark, [] { return peekWord(false) >= 0; }) ? peekResult(false) : 0;
    case 0x11: return pacedPoll(kb().peekMark, [] { return peekWord(true) >= 0; }) ? peekResult(true) : 0;
    case 0x02:
    case 0x12: {
      const Keyboard& k = kb();
      UC high = UC((k.flags18 & (kLeftCtrlDown | kLeftAltDown)) | (k.flags96 & (kRightCtrlDown | kRightAltDown)) |
                   (k.flags18 & (kScrollDown | kNumDown | kCapsDown)));
      int v = cmd == 0x02 ? k.flags17 : (high << 8 | k.flags17);
      advance(kPortTicks);
      return v;
    }
    default: return 0;
  }
}

// DOS's console input over int 16h's standard services: a word with
// character 00h gives 0, and its scan code at the next call.
int kbhit() {
  return pacedPoll(kb().kbhitMark, [] { return kb().pendingScan >= 0 || peekWord(false) >= 0; }) ? 1 : 0;
}

int getch() {
  Keyboard& k = kb();
  if (k.pendingScan >= 0) {
    int s = k.pendingScan;
    k.pendingScan = -1;
    return s;
  }
  int w = readWord(false);
  if ((w & 0xFF) == 0) k.pendingScan = w >> 8;
  return w & 0xFF;
}


}  // namespace pc
