// Checks on the capture's outputs made before the run begins.
#pragma once
#include <string>

#include "host/script/capture_options.h"

namespace host {

// Whether two paths name one file: the same existing file (also through a
// hard link), or the same path once `.`, `..` and symbolic links (dangling
// ones too, which name the file they would make) are resolved.
bool sameFile(const std::string& a, const std::string& b);

// A message when two of the outputs would write one file, else empty: the
// trace and the video on one file, or either on the PNG folder or on one of
// the frame names in it (frame-NNNNNN.png).
std::string outputsThatCollide(const CaptureOptions& o);

}  // namespace host
