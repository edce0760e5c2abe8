// PCX: 256-colour 320 x 200 PCX pictures and their palettes. A picture
// becomes a screen image of 64000 bytes and a palette of 768 bytes with the
// file's 8-bit components cut to the DAC's 6 bits. A file that does not fit
// that picture still gives a defined result: missing rows are colour 0, a
// file without a palette gives an all-0 one, and nothing is written past the
// 64000 and 768 bytes.
//
//   UC* pic = static_cast<UC*>(std::malloc(kScreenBytes));
//   UC pal[kPaletteBytes];
//   if (LoadPcxToBuffer(const_cast<char*>("dezu0.pcx"), pic, pal) == 1) {
//     _SetPal(reinterpret_cast<char*>(pal));
//     _dPutImage(0, 0, 320, 200, pic); }
#pragma once
#include <cstddef>

#include <vgademo/types.h>

// Reads the PCX file named fn (from the current directory) into buffer
// (64000 bytes) and pal (768 bytes); 1 for any file it could open and read,
// whatever the file held (no header field nor the palette's marker is
// looked at), -1 when the file cannot be opened or read (then nothing is
// written). Touches no screen nor DAC.
char LoadPcxToBuffer(char* fn, UC* buffer, UC* pal);

// Decodes a whole PCX file image of size bytes held in memory into buffer
// and pal exactly as LoadPcxToBuffer would read that file; returns 1, and
// checks no more than it. A caller who wants a check tests the bytes
// first: 0Ah at offset 0 (a PCX file), 8 at offset 3 (bits per pixel), 1 at
// offset 65 (one plane), 319 and 199 as 16-bit little-endian words at 8 and
// 10 (the window's right and bottom), and 0Ch 769 bytes before the end (the
// palette's marker).
int decodePcx(const UC* data, std::size_t size, UC* buffer, UC* pal);
