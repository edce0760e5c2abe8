// The integer types of the period code, the screen's and the palette's
// sizes. `int` there was 16 bits and `long` 32: where a routine's arithmetic
// depends on that width (a 16-bit sum, an 8-bit store, a 16-bit unsigned
// index) the toolkit uses these types, so the wrap-arounds happen as they
// did on the real machine. Every other header includes this one.
//
//   #include <vgademo/types.h>
//
//   UC screen[kScreenBytes];   // one palette index per pixel, x + 320 * y
//   UC pal[kPaletteBytes];     // 256 entries of red, green, blue, 0..63
//   SI x = SI(kScreenW - 1);   // 16-bit arithmetic, as the period code had
#pragma once
#include <cstdint>

// 16-bit signed int.
using SI = std::int16_t;
// 16-bit unsigned int.
using UI = std::uint16_t;
// Signed char.
using SC = signed char;
// Unsigned char: a pixel, a palette component.
using UC = unsigned char;
// 32-bit signed long.
using SL = std::int32_t;

// The period's truth values: False = 0, True = 1.
enum BOOL { False = 0, True = 1 };

// One palette entry, three components of 0..63.
struct colorInfo {
  unsigned char r, g, b;
};

// Mode 13h is 320 columns by 200 rows, one byte per pixel, row after row:
// pixel (x, y) is byte x + 320 * y of a screen image of 64000 bytes.
inline constexpr int kScreenW = 320;
// The screen's rows.
inline constexpr int kScreenH = 200;
// The bytes of a screen image: video memory, _VBuff, a picture buffer.
inline constexpr int kScreenBytes = kScreenW * kScreenH;
// The bytes of a palette: 256 entries of red, green, blue.
inline constexpr int kPaletteBytes = 768;
