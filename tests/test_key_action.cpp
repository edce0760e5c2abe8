// What a key does in the window and on the page, paused or not: the BIOS's
// pause, the front ends' full-screen switch, and the keys for the program.
#include <gtest/gtest.h>

#include "host/common/key_action.h"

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
  };
  for (const Case& c : cases) EXPECT_EQ(host::keyAction(c.key, c.paused), c.want) << c.what;
}

}  // namespace
