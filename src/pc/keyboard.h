// The keyboard: the controller's side (port 60h and IRQ 1) and the BIOS's
// (its int 9 handler, the shift flags and the key buffer in the BIOS data
// area, int 16h).
//
// The keyboard sends set-1 scan codes: a key's make code when it goes down
// (again at each typematic repeat), its break code (make | 80h) when it
// comes up, both after an E0h prefix for the grey keys of the enhanced
// keyboard. The controller holds each byte at port 60h and raises IRQ 1;
// the interrupt's handler (vector 9) reads the byte and acknowledges the
// interrupt at the PIC (20h to port 20h). Until it does, no further
// keyboard interrupt is raised, though the bytes still reach port 60h.
//
// The BIOS's handler keeps the shift flags at 0040:0017h, 0018h and 0096h
// and translates each make code through its tables (US layout) into a word,
// scan code << 8 | character, put into a ring of 16 words at 0040:001Eh of
// which 15 can be used: a key that arrives while the ring is full is lost.
#pragma once
#include "pc/front_end.h"

namespace pc {

struct KeyBuffer {
  static constexpr int kSlots = kKeyBufferSize + 1;  // one slot stays free
  UI words[kSlots] = {};
  int head = 0, tail = 0;

  int count() const { return (tail - head + kSlots) % kSlots; }
  bool push(UI word);   // false when full: the key is dropped
  UI front() const { return words[head]; }
  UI pop();             // the oldest word; the buffer must not be empty
};

// kbhit's pacing rule (keyboard.cpp), one mark per kind of poll.
struct PollMark {
  std::uint64_t retraces = 0;
  bool marked = false;
};

struct Keyboard {
  KeyBuffer buffer;
  UC flags17 = 0x20;           // Num Lock on, as the BIOS leaves it after POST
  UC flags18 = 0;
  UC flags96 = 0x10;           // a 101/102-key keyboard is present
  UC port60 = 0;               // the last byte the keyboard sent
  bool inService = false;      // IRQ 1 raised and not yet acknowledged
  InterruptHandler vector9 = nullptr;  // null: the BIOS's own handler
  bool down[2][128] = {};      // held keys: [extended][scan]
  int pendingScan = -1;        // DOS: the scan code getch gives after a 0
  PollMark kbhitMark, peekMark;
};

// The BIOS's int 9 handler, the initial vector 9.
void biosInt9();
// The PIC's end of interrupt for IRQ 1 (a write of 20h to port 20h).
void keyboardEoi();

}  // namespace pc
