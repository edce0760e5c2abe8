// The integer types of the period code. `int` there was 16 bits and `long`
// 32: where a routine's arithmetic depends on that width (a 16-bit sum, an
// 8-bit store, a 16-bit unsigned index) the code uses these types, so the
// wrap-arounds happen as they did on the real machine.
#pragma once
#include <cstdint>

using SI = std::int16_t;   // 16-bit signed int
using UI = std::uint16_t;  // 16-bit unsigned int
using SC = signed char;
using UC = unsigned char;
using SL = std::int32_t;   // 32-bit long

enum BOOL { False = 0, True = 1 };

struct colorInfo {
  unsigned char r, g, b;
};

// Sizes shared by every module.
inline constexpr int kScreenW = 320;
inline constexpr int kScreenH = 200;
inline constexpr int kScreenBytes = kScreenW * kScreenH;  // 64000
inline constexpr int kPaletteBytes = 768;
