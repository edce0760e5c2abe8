// GLIB's state behind its interface, for the shell's reset.
#pragma once

namespace glib {
// Releases a buffer still held and sets _VBuff back to null, as at start.
void reset();
}  // namespace glib
