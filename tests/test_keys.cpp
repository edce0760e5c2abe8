// The PC's key table, which the window and the web page both map into.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/common/keys.h"

namespace {

// The result has three cases: a single printable ASCII character gives its own code, a modifier
// alone gives -1, and 0 stands for a key without a character as well as for an unknown or empty
// name.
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

namespace {

// A table cell for a character, as docs/toolkit.md writes it.
std::string cell(char c) {
  // Control codes would not show in a table, so they are spelled out. A bare | would end the
  // Markdown cell and a backtick would close its own code span, hence their special forms; 0 means
  // the key types nothing in that state.
  switch (c) {
    case 0: return "";
    case 27: return "Esc (27)";
    case 13: return "CR (13)";
    case 8: return "BS (8)";
    case 9: return "HT (9)";
    case ' ': return "space";
    case '|': return "`\\|`";
    case '`': return "`` ` ``";
    default: return std::string("`") + c + "`";
  }
}

// Rows follow the order of kKeys and each ends in a newline. The result is compared byte for byte
// with the document, so a change of spacing or columns here must be made there too.
std::string docsTable() {
  std::string t = "| Name | Scan code | E0h | Browser code | Unshifted | Shifted |\n|---|---|---|---|---|---|\n";
  for (const host::Key& k : host::kKeys) {
    char scan[8];
    std::snprintf(scan, sizeof scan, "%02Xh", k.scan);
    t += "| `" + std::string(k.name) + "` | " + scan + " | " + (k.extended ? "yes" : "") + " | `" +
         std::string(k.code) + "` | " + cell(k.plain) + " | " + cell(k.shifted) + " |\n";
  }
  return t;
}

}  // namespace

TEST(PcKeys, KeysHaveThePeriodScanCodes) {
  struct Case { const char* name; int scan; bool extended; const char* code; };
  const Case cases[] = {
      {"Escape", 0x01, false, "Escape"}, {"1", 0x02, false, "Digit1"}, {"Backspace", 0x0E, false, "Backspace"},
      {"Enter", 0x1C, false, "Enter"}, {"a", 0x1E, false, "KeyA"}, {"LeftShift", 0x2A, false, "ShiftLeft"},
      {"Space", 0x39, false, "Space"}, {"F1", 0x3B, false, "F1"}, {"F10", 0x44, false, "F10"},
      {"Keypad8", 0x48, false, "Numpad8"}, {"F11", 0x57, false, "F11"}, {"F12", 0x58, false, "F12"},
      {"Up", 0x48, true, "ArrowUp"}, {"Left", 0x4B, true, "ArrowLeft"}, {"Delete", 0x53, true, "Delete"},
      {"KeypadEnter", 0x1C, true, "NumpadEnter"}, {"RightCtrl", 0x1D, true, "ControlRight"},
      {"RightAlt", 0x38, true, "AltRight"}, {"KeypadDivide", 0x35, true, "NumpadDivide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::Key* k = host::findKey(c.name);
    // Stops the test on a missing name, as the lines below dereference k.
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->scan, c.scan);
    EXPECT_EQ(k->extended, c.extended);
    // Comparing pointers shows that all three lookups reach the same table entry. The scan code
    // alone is not enough: Keypad8 and Up share 48h and differ only in the extended flag.
    EXPECT_EQ(host::findKeyByCode(c.code), k);
    EXPECT_EQ(host::findKeyByScan(c.scan, c.extended), k);
  }
  EXPECT_EQ(host::findKey("C"), host::findKey("c"));  // a capital names the same key
  EXPECT_EQ(host::findKey("left"), nullptr);
  EXPECT_EQ(host::findKey("Ctrl"), nullptr);  // a modifier's short name is a combo's
  EXPECT_EQ(host::findModifier("Ctrl"), host::findKey("LeftCtrl"));
  EXPECT_EQ(host::findModifier("RightAlt"), host::findKey("RightAlt"));
  EXPECT_EQ(host::findModifier("c"), nullptr);
}

// Every printable ASCII character has one key on the US layout, with Shift
// exactly for the shifted ones; nothing else has a key but the controls.
TEST(PcKeys, EveryPrintableCharacterIsTypedByOneKey) {
  const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // From 128 on, char(c) is negative where char is signed; strokeFor must find no key for those
  // values either.
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    host::KeyStroke s = host::strokeFor(char(c));
    if (c >= ' ' && c <= '~') {
      ASSERT_NE(s.key, nullptr);
      EXPECT_EQ(s.shift, shifted.find(char(c)) != std::string::npos);
      EXPECT_EQ(s.shift ? s.key->shifted : s.key->plain, char(c));
    } else if (c == '\n' || c == 13 || c == 27 || c == 8 || c == 9) {
      // Only the key and the absence of Shift are checked here, since '\n' (10) and 13 both have a
      // key.
      ASSERT_NE(s.key, nullptr);
      EXPECT_FALSE(s.shift);
    } else {
      EXPECT_EQ(s.key, nullptr);
    }
  }
  EXPECT_EQ(host::strokeFor('\n').key, host::findKey("Enter"));
}

TEST(PcKeys, DocsTableIsTheTable) {
  std::FILE* f = std::fopen(VGADEMO_SOURCE_DIR "/docs/toolkit.md", "rb");
  ASSERT_NE(f, nullptr);
  std::string doc;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) doc.append(buf, n);
  std::fclose(f);
  // Searching from the heading on keeps an earlier table with a Name column from being taken for
  // this one.
  std::size_t at = doc.find("\n### Key names\n");
  ASSERT_NE(at, std::string::npos);
  std::size_t start = doc.find("\n| Name |", at);
  ASSERT_NE(start, std::string::npos);
  std::size_t end = doc.find("\n\n", start + 1);
  // Both offsets point at a newline. With start 100 and end 500 this takes 400 bytes, 101 to 500,
  // so the last row keeps its newline as in docsTable. Without a blank line after the table, end
  // is npos and the rest of the document is taken.
  std::string inDoc = doc.substr(start + 1, end - start);
  EXPECT_EQ(inDoc, docsTable()) << "docs/toolkit.md's table of key names should read:\n" << docsTable();
}
