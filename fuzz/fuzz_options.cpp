// The capture tool's option parser, which the web page's fragment goes
// through too: any argument list and any fragment give options or a
// message, and options that are given keep their own rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/capture_options.h"

namespace {

void expectSane(const host::CaptureOptions& o) {
  if (o.every == 0 || o.maxFrames == 0 || o.firstFrame > o.lastFrame) __builtin_trap();
  for (auto& [frame, keys] : o.keys)
    if (keys <= 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  // The whole input as a fragment.
  if (auto o = host::parseTraceFragment(bytes, error)) expectSane(*o);
  else if (error.empty()) __builtin_trap();
  // The input as arguments split at NUL bytes.
  std::vector<std::string> args;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size; ++i)
    if (i == size || data[i] == 0) {
      args.emplace_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  error.clear();
  if (auto o = host::parseCaptureOptions(args, error)) expectSane(*o);
  else if (error.empty()) __builtin_trap();
  return 0;
}
