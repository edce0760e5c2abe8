// What a key does in the window and on the page, paused or not: the BIOS's
// pause, the front ends' full-screen switch, and the keys for the program.
#include <gtest/gtest.h>

#include "host/common/key_action.h"
#include "host/common/keys.h"

namespace {

using host::KeyAction;
using host::KeyPress;

TEST(KeyAction, FollowsTheBiosPauseAndTheFullScreenSwitch) {
  struct Case {
    const char* what;
    KeyPress key;
    bool paused;
    KeyAction want;
  } cases[] = {
      {"a letter", {'a', false, false, false}, false, KeyAction::ToProgram},
      {"a held letter repeats into the buffer", {'a', false, false, true}, false, KeyAction::ToProgram},
      {"a key of no other code", {0, false, false, false}, false, KeyAction::ToProgram},
      {"a modifier alone", {-1, false, false, false}, false, KeyAction::None},
      {"Pause", {0, true, false, false}, false, KeyAction::Pause},
      {"Pause held", {0, true, false, true}, false, KeyAction::None},
      {"Alt+Enter", {13, false, true, false}, false, KeyAction::FullScreen},
      {"Alt+Enter held", {13, false, true, true}, false, KeyAction::None},
      {"paused: a letter plays on", {'a', false, false, false}, true, KeyAction::Resume},
      {"paused: Pause plays on", {0, true, false, false}, true, KeyAction::Resume},
      {"paused: a modifier alone", {-1, false, false, false}, true, KeyAction::None},
      {"paused: a held key", {'a', false, false, true}, true, KeyAction::None},
      {"paused: Alt+Enter switches and stays paused", {13, false, true, false}, true, KeyAction::FullScreen},
      {"a modifier alone, as make and break codes", {-1, false, false, false, false, false, true}, false,
       KeyAction::ToProgram},
      {"paused: a modifier alone, as make and break codes", {-1, false, false, false, false, false, true}, true,
       KeyAction::None},
      {"a screenshot key", {0, false, false, false, true}, false, KeyAction::Screenshot},
      {"paused: a screenshot key takes the frame and stays paused", {0, false, false, false, true}, true,
       KeyAction::Screenshot},
      {"a screenshot key held", {0, false, false, true, true}, false, KeyAction::None},
      {"the GIF key", {0, false, false, false, false, true}, false, KeyAction::Gif},
  };
  for (const Case& c : cases) EXPECT_EQ(host::keyAction(c.key, c.paused), c.want) << c.what;
}

// The table's rule: the entry whose key it is and whose modifiers are all
// held, the one naming the most winning; each front end has its own rows.
TEST(ReservedKeys, AKeyIsReservedWhereItsRowSaysWithItsModifiersHeld) {
  using host::FrontEndKind;
  using host::Modifiers;
  using host::Reserved;
  const Modifiers none, shift{true, false, false}, ctrl{false, true, false}, alt{false, false, true};
  struct Case {
    const char* key;
    Modifiers held;
    FrontEndKind where;
    Reserved want;
  } cases[] = {
      {"Pause", none, FrontEndKind::Window, Reserved::Pause},
      {"Enter", alt, FrontEndKind::Window, Reserved::FullScreen},
      {"KeypadEnter", alt, FrontEndKind::Page, Reserved::FullScreen},
      {"Enter", none, FrontEndKind::Window, Reserved::None},
      {"Enter", ctrl, FrontEndKind::Window, Reserved::None},
      {"Enter", alt, FrontEndKind::Terminal, Reserved::None},
      {"PrintScreen", none, FrontEndKind::Window, Reserved::Screenshot},
      {"PrintScreen", shift, FrontEndKind::Page, Reserved::Gif},
      {"F12", ctrl, FrontEndKind::Terminal, Reserved::Screenshot},
      {"F12", shift, FrontEndKind::Terminal, Reserved::Gif},
      {"F11", none, FrontEndKind::Window, Reserved::None},
      {"c", ctrl, FrontEndKind::Terminal, Reserved::Stop},
      {"c", ctrl, FrontEndKind::Window, Reserved::None},
      {"c", none, FrontEndKind::Terminal, Reserved::None},
  };
  for (const Case& c : cases) EXPECT_EQ(host::reservedKey(c.key, c.held, c.where), c.want) << c.key;
}

// Every row names a key of the PC's table (or the Pause key) after its
// modifiers, so no row can miss its key by a misspelt name.
TEST(ReservedKeys, EveryRowNamesAKey) {
  for (const host::ReservedKey& r : host::kReservedKeys) {
    std::string_view k = r.keys.substr(r.keys.rfind('+') == std::string_view::npos ? 0 : r.keys.rfind('+') + 1);
    EXPECT_TRUE(k == "Pause" || host::findKey(k)) << r.keys;
  }
}

}  // namespace
