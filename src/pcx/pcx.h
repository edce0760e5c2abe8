// PCX's own setting behind the toolkit's interface (vgademo/pcx.h).
#pragma once
#include <cstddef>

#include <vgademo/pcx.h>

namespace pcx {
// The largest packed block the loader takes into memory with one read.
// Longer packed data, and any block the heap cannot give, is decoded byte by
// byte from the file instead, with the same result. Tests lower it to reach
// that path.
extern std::size_t blockLimit;
}  // namespace pcx
