// The window's keys: SDL's scancode (the key's position, whatever the
// layout: W, A, S, D stay where they are on an AZERTY keyboard) -> the PC's
// key of host/common/keys.h, by name. The one place the window maps keys.
#pragma once
#include <SDL.h>

#include <string_view>

#include "host/common/keys.h"

namespace host {

struct SdlKey {
  SDL_Scancode scancode;
  std::string_view name;  // a name of host::kKeys
};

inline constexpr SdlKey kSdlKeys[] = {
    {SDL_SCANCODE_ESCAPE, "Escape"}, {SDL_SCANCODE_1, "1"}, {SDL_SCANCODE_2, "2"}, {SDL_SCANCODE_3, "3"},
    {SDL_SCANCODE_4, "4"}, {SDL_SCANCODE_5, "5"}, {SDL_SCANCODE_6, "6"}, {SDL_SCANCODE_7, "7"},
    {SDL_SCANCODE_8, "8"}, {SDL_SCANCODE_9, "9"}, {SDL_SCANCODE_0, "0"}, {SDL_SCANCODE_MINUS, "Minus"},
    {SDL_SCANCODE_EQUALS, "Equals"}, {SDL_SCANCODE_BACKSPACE, "Backspace"}, {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_Q, "q"}, {SDL_SCANCODE_W, "w"}, {SDL_SCANCODE_E, "e"}, {SDL_SCANCODE_R, "r"},
    {SDL_SCANCODE_T, "t"}, {SDL_SCANCODE_Y, "y"}, {SDL_SCANCODE_U, "u"}, {SDL_SCANCODE_I, "i"},
    {SDL_SCANCODE_O, "o"}, {SDL_SCANCODE_P, "p"}, {SDL_SCANCODE_LEFTBRACKET, "LeftBracket"},
    {SDL_SCANCODE_RIGHTBRACKET, "RightBracket"}, {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_LCTRL, "LeftCtrl"}, {SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_S, "s"}, {SDL_SCANCODE_D, "d"},
    {SDL_SCANCODE_F, "f"}, {SDL_SCANCODE_G, "g"}, {SDL_SCANCODE_H, "h"}, {SDL_SCANCODE_J, "j"},
    {SDL_SCANCODE_K, "k"}, {SDL_SCANCODE_L, "l"}, {SDL_SCANCODE_SEMICOLON, "Semicolon"},
    {SDL_SCANCODE_APOSTROPHE, "Quote"}, {SDL_SCANCODE_GRAVE, "Backquote"}, {SDL_SCANCODE_LSHIFT, "LeftShift"},
    {SDL_SCANCODE_BACKSLASH, "Backslash"},
    // The ISO keyboard's key left of Enter sits where the US Backslash is
    // wired: the same scan code.
    {SDL_SCANCODE_NONUSHASH, "Backslash"},
    {SDL_SCANCODE_Z, "z"}, {SDL_SCANCODE_X, "x"}, {SDL_SCANCODE_C, "c"}, {SDL_SCANCODE_V, "v"},
    {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_N, "n"}, {SDL_SCANCODE_M, "m"}, {SDL_SCANCODE_COMMA, "Comma"},
    {SDL_SCANCODE_PERIOD, "Period"}, {SDL_SCANCODE_SLASH, "Slash"}, {SDL_SCANCODE_RSHIFT, "RightShift"},
    {SDL_SCANCODE_KP_MULTIPLY, "KeypadMultiply"}, {SDL_SCANCODE_LALT, "LeftAlt"}, {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_CAPSLOCK, "CapsLock"}, {SDL_SCANCODE_F1, "F1"}, {SDL_SCANCODE_F2, "F2"},
    {SDL_SCANCODE_F3, "F3"}, {SDL_SCANCODE_F4, "F4"}, {SDL_SCANCODE_F5, "F5"}, {SDL_SCANCODE_F6, "F6"},
    {SDL_SCANCODE_F7, "F7"}, {SDL_SCANCODE_F8, "F8"}, {SDL_SCANCODE_F9, "F9"}, {SDL_SCANCODE_F10, "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"}, {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    {SDL_SCANCODE_KP_7, "Keypad7"}, {SDL_SCANCODE_KP_8, "Keypad8"}, {SDL_SCANCODE_KP_9, "Keypad9"},
    {SDL_SCANCODE_KP_MINUS, "KeypadMinus"}, {SDL_SCANCODE_KP_4, "Keypad4"}, {SDL_SCANCODE_KP_5, "Keypad5"},
    {SDL_SCANCODE_KP_6, "Keypad6"}, {SDL_SCANCODE_KP_PLUS, "KeypadPlus"}, {SDL_SCANCODE_KP_1, "Keypad1"},
    {SDL_SCANCODE_KP_2, "Keypad2"}, {SDL_SCANCODE_KP_3, "Keypad3"}, {SDL_SCANCODE_KP_0, "Keypad0"},
    {SDL_SCANCODE_KP_PERIOD, "KeypadPeriod"}, {SDL_SCANCODE_NONUSBACKSLASH, "Key102"},
    {SDL_SCANCODE_F11, "F11"}, {SDL_SCANCODE_F12, "F12"},
    {SDL_SCANCODE_KP_ENTER, "KeypadEnter"}, {SDL_SCANCODE_RCTRL, "RightCtrl"},
    {SDL_SCANCODE_KP_DIVIDE, "KeypadDivide"}, {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
    {SDL_SCANCODE_RALT, "RightAlt"}, {SDL_SCANCODE_HOME, "Home"}, {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_PAGEUP, "PageUp"}, {SDL_SCANCODE_LEFT, "Left"}, {SDL_SCANCODE_RIGHT, "Right"},
    {SDL_SCANCODE_END, "End"}, {SDL_SCANCODE_DOWN, "Down"}, {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {SDL_SCANCODE_INSERT, "Insert"}, {SDL_SCANCODE_DELETE, "Delete"},
};

// The PC's key at SDL scancode `s`; null for a key the PC has none of
// (the Windows keys, media keys) and for Pause, which is no key of the
// table (see host::kReservedKeys).
constexpr const Key* keyForScancode(SDL_Scancode s) {
  for (const SdlKey& k : kSdlKeys)
    if (k.scancode == s) return findKey(k.name);
  return nullptr;
}

// The keys that only change the BIOS's shift state: they end no pause.
constexpr bool isShiftKey(const Key& k) {
  for (std::string_view n : {"LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
                             "CapsLock", "NumLock", "ScrollLock"})
    if (k.name == n) return true;
  return false;
}

}  // namespace host
