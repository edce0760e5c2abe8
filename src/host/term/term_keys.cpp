/*
 * Turns raw terminal bytes into keys with a small state machine and maps keys to codes for the
 * PC's keyboard buffer. The state outlives a call of feed, so a sequence begun in one read can end
 * in a later one. A caller of pcKeyCode has to test for the negative result before it pushes the
 * code.
 */
#include "host/term/term_keys.h"

namespace host::term {

int pcKeyCode(const Key& key) {
  switch (key.name) {
    case KeyName::Char: return static_cast<unsigned char>(key.ch);
    case KeyName::Enter: return '\r';
    case KeyName::Escape: return 27;
    case KeyName::Backspace: return 8;
    case KeyName::Tab: return '\t';
    case KeyName::Interrupt: return -1;
    default: return 0;
  }
}

std::vector<Key> KeyDecoder::feed(const char* bytes, std::size_t n) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < n; ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (state_ == State::Sequence) {
      // CSI or SS3: parameters, then a final byte from @ to ~. One that
      // never ends is dropped after a bounded length.
      if (b >= 0x40 && b <= 0x7E) {
        // Parameters are skipped without being kept, so ESC [ 1 ; 5 C gives Right just as ESC [ C
        // does.
        switch (b) {
          case 'A': keys.push_back({KeyName::Up}); break;
          case 'B': keys.push_back({KeyName::Down}); break;
          case 'C': keys.push_back({KeyName::Right}); break;
          case 'D': keys.push_back({KeyName::Left}); break;
          default: keys.push_back({KeyName::Other}); break;
        }
        state_ = State::Ground;
      } else if (++sequenceLength_ > 32) {
        state_ = State::Ground;
      }
      continue;
    }
    if (state_ == State::Escape) {
      state_ = State::Ground;
      if (b == '[' || b == 'O') {
        state_ = State::Sequence;
        sequenceLength_ = 0;
        continue;
      }
      if (b == 0x1B) {
        keys.push_back({KeyName::Escape});
        state_ = State::Escape;
        continue;
      }
      // Alt with a key: the key, as in the window. Falls through.
    }
    if (b == 0x1B) {
      state_ = State::Escape;
    } else if (b == 0x03) {
      keys.push_back({KeyName::Interrupt});
    } else if (b == '\r' || b == '\n') {
      keys.push_back({KeyName::Enter});
    } else if (b == 0x7F || b == 0x08) {
      keys.push_back({KeyName::Backspace});
    } else if (b == '\t') {
      keys.push_back({KeyName::Tab});
    } else if (b >= 1 && b <= 26) {
      // Comes after the tests for 3, 8, 9, 10 and 13, which lie in the same range. Byte 1 gives
      // 'a', 26 gives 'z'.
      keys.push_back({KeyName::Char, char('a' + b - 1)});  // Ctrl with a letter
    } else if (b >= 0x20 && b <= 0x7E) {
      keys.push_back({KeyName::Char, char(b)});
    } else if (b >= 0xC0 || b < 0x20) {
      // Continuation bytes 0x80 to 0xBF match no branch, so the pair C3 A9 gives one Other.
      keys.push_back({KeyName::Other});  // a non-ASCII character counts once
    }
  }
  // State::Sequence is kept for the next call; only an Esc with nothing after it is settled here.
  if (state_ == State::Escape) {
    keys.push_back({KeyName::Escape});
    state_ = State::Ground;
  }
  return keys;
}

}  // namespace host::term
