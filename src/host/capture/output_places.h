// Checks on the capture's outputs made before the run begins.
#pragma once
#include <string>

#include "host/common/capture_options.h"

namespace host {

// Whether two paths name one file: the same path once `.`, `..` and symbolic
// links are resolved, or the same existing file (a hard link).
bool sameFile(const std::string& a, const std::string& b);

// A message when two of the outputs would write one file, else empty.
std::string outputsThatCollide(const CaptureOptions& o);

}  // namespace host
