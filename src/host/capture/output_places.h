// Checks on the capture's outputs made before the run begins.
#pragma once
#include <string>

#include "host/script/capture_options.h"
#include "host/posix/atomic_file.h"  // sameFile

namespace host {

// A message when two of the outputs would write one file, else empty: the
// trace and the video on one file, or either on the PNG folder or on one of
// the frame names in it (frame-NNNNNN.png).
std::string outputsThatCollide(const CaptureOptions& o);

}  // namespace host
