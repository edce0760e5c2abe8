// Keys from a terminal in raw mode: its bytes become named keys, and named
// keys the codes a key press puts into the PC's keyboard buffer.
#pragma once
#include <cstddef>
#include <vector>

namespace host::term {

enum class KeyName { Char, Enter, Escape, Backspace, Tab, Up, Down, Left, Right, Other, Interrupt };

struct Key {
  KeyName name;
  char ch = 0;  // for KeyName::Char
};

// What a key press puts into the keyboard buffer, as the window does it:
// the ASCII code of a printable key, '\r' for Enter, 27, 8, '\t', and 0
// for the keys that have no ASCII code (arrows, function keys). -1 for
// Interrupt (Ctrl+C), which ends the program and is no key for the demo.
int pcKeyCode(const Key& key);

// Bytes to keys. An escape sequence may arrive split over reads; an Esc
// alone at the end of a read is the Esc key, as terminals send a
// sequence in one piece.
class KeyDecoder {
 public:
  std::vector<Key> feed(const char* bytes, std::size_t n);

 private:
  enum class State { Ground, Escape, Sequence };
  State state_ = State::Ground;
  int sequenceLength_ = 0;
};

}  // namespace host::term
