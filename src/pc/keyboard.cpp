#include "pc/keyboard.h"

#include "pc/machine.h"

namespace pc {

bool KeyBuffer::push(int code) {
  if (count == kKeyBufferSize) return false;  // the BIOS drops it
  keys[(head + count) % kKeyBufferSize] = code;
  ++count;
  return true;
}

int KeyBuffer::pop() {
  int k = keys[head];
  head = (head + 1) % kKeyBufferSize;
  --count;
  return k;
}

// The pacing rule: a program that only polls the keyboard would run
// thousands of times per displayed frame on a current CPU. When no key is
// waiting, the previous call found none either, and no frame has started
// since then, kbhit waits for the next frame start. Loops paced by a retrace
// wait never notice, and neither does a loop that drains waiting keys.
int kbhit() {
  touched();  // a poll that finds a key waiting moves no time, but it is a touch
  if (m.keys.count > 0) {
    m.kbhitMarked = false;
    return 1;
  }
  if (m.kbhitMarked && m.kbhitMark == m.retraces) waitNextRetrace();
  m.kbhitMark = m.retraces;
  m.kbhitMarked = true;
  return m.keys.count > 0;
}

int getch() {
  while (m.keys.count == 0) waitNextRetrace();
  return m.keys.pop();
}

bool pushKey(int code) { return m.keys.push(code); }

// Placeholders until the keyboard controller and the mouse driver are
// modelled: a key's make puts nothing anywhere, and the mouse is not there.
bool keyMake(int, bool) { return false; }
void keyBreak(int, bool) {}
void releaseKeys() {}
void mouseMoveTo(int, int) {}
void mouseButtons(unsigned) {}
int keysWaiting() { return m.keys.count; }

}  // namespace pc
