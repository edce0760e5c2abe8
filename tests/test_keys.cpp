// The PC's key table, which the window and the web page both map into.
#include <gtest/gtest.h>

#include "host/common/keys.h"

namespace {

TEST(PcKeys, BrowserKeyNamesGiveTheBiosCodes) {
  struct Case { const char* name; int code; };
  const Case cases[] = {
      {"a", 'a'}, {"Z", 'Z'}, {" ", ' '}, {"~", '~'}, {"\"", '"'}, {"\\", '\\'},
      {"Enter", 13}, {"Escape", 27}, {"Backspace", 8}, {"Tab", 9},
      {"Shift", -1}, {"Control", -1}, {"Alt", -1}, {"AltGraph", -1}, {"Meta", -1}, {"CapsLock", -1},
      {"ArrowUp", 0}, {"F1", 0}, {"Delete", 0}, {"Unidentified", 0}, {"", 0},
      {"\x7f", 0}, {"\xc3\xa9", 0},  // DEL and a character outside ASCII
  };
  for (const Case& c : cases) EXPECT_EQ(host::pcKeyCode(c.name), c.code) << '"' << c.name << '"';
}

}  // namespace
