// PALETTE's state behind its interface, for the shell's reset.
#pragma once

namespace palette {
// The scratch palettes back to zero, the filter range back to 0..255.
void reset();
}  // namespace palette
