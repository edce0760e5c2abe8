// The input format's parser: any bytes give a script or a message with a
// line number, and a script the parser gives is written back into a file
// it reads as the same script.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/script/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto s = host::parseInputScript(bytes, error);
  if (!s) {
    if (error.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
  }
  std::string again;
  auto back = host::parseInputScript(host::writeInputScript(*s), again);
  if (!back || !(*back == *s)) __builtin_trap();
  host::expandInput(s->events);
  return 0;
}
