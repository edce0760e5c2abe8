#include "host/capture/screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/capture/png_writer.h"

namespace host {

std::string saveScreenshot(const std::string& dir, const std::string& name, std::uint64_t frame,
                           const UC* video, const UC* dac, std::string& why) {
  std::string base = name + "-" + std::to_string(frame);
  std::string at = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  // Written whole under a name of this process's own, then given its name
  // by a hard link, which fails rather than replace a file.
  std::string part = at + ".part-" + std::to_string(getpid()) + "-" + base + ".png";
  why = writeIndexedPng(part, video, 320, 200, dac);
  if (!why.empty()) return {};
  std::string taken;
  for (int n = 1; n <= 100; ++n) {
    std::string file = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    if (link(part.c_str(), (at + file).c_str()) == 0) {
      unlink(part.c_str());
      return file;
    }
    if (errno != EEXIST) break;
  }
  why = errno == EEXIST ? "every name up to " + base + "-100.png is taken" : std::strerror(errno);
  unlink(part.c_str());
  return {};
}

}  // namespace host
