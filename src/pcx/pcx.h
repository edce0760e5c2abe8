// PCX: 256-colour 320 x 200 pictures and their palettes.
#pragma once
#include <cstddef>

#include "common/types.h"

char LoadPcxToBuffer(char* fn, UC* buffer, UC* pal);

// The loader's work on a whole file image held in memory: the palette from
// the last 768 bytes, the pixels from offset 128 on. Gives exactly what
// LoadPcxToBuffer gives for a file of these bytes; returns 1.
int decodePcx(const UC* data, std::size_t size, UC* buffer, UC* pal);

namespace pcx {
// The largest packed block the loader takes into memory with one read.
// Longer packed data, and any block the heap cannot give, is decoded byte by
// byte from the file instead, with the same result. Tests lower it to reach
// that path.
extern std::size_t blockLimit;
}  // namespace pcx
