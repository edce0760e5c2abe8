// The screenshot key's file: the frame on screen as the capture tool's
// indexed PNG (the screen's bytes, the DAC as palette), in the current
// directory, named NAME-FRAME.png by the program and the frame's number.
#pragma once
#include <cstdint>
#include <string>

#include <vgademo/types.h>

namespace host {

// Writes NAME-FRAME.png in `dir`, or NAME-FRAME-2.png and on when that
// name is taken (at most 100 tries): an existing file is never replaced,
// not even one made meanwhile by another process. Returns the file's name,
// or empty with `why` set.
std::string saveScreenshot(const std::string& dir, const std::string& name, std::uint64_t frame,
                           const UC* video, const UC* dac, std::string& why);

}  // namespace host
