// The BIOS keyboard buffer.
//
// The keyboard interrupt puts each key press into a ring of 15 entries in
// the BIOS data area; int 16h (and the runtime's kbhit and getch over it)
// takes them out in order. A key that arrives while the ring is full is
// lost, and the BIOS beeps.
#pragma once
#include "pc/front_end.h"

namespace pc {

struct KeyBuffer {
  int keys[kKeyBufferSize] = {};
  int head = 0, count = 0;

  bool push(int code);  // false when full: the key is dropped
  int pop();            // the oldest key; the buffer must not be empty
};

}  // namespace pc
