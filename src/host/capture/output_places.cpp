#include "host/capture/output_places.h"

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <utility>

namespace host {

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  namespace fs = std::filesystem;
  std::error_code ea, eb;
  fs::path pa = fs::weakly_canonical(fs::absolute(a, ea), ea), pb = fs::weakly_canonical(fs::absolute(b, eb), eb);
  if (ea || eb) return a == b;
  return pa == pb;
}

std::string outputsThatCollide(const CaptureOptions& o) {
  const std::pair<const char*, const std::string*> files[] = {
      {"--trace", &o.trace}, {"--video", &o.video}, {"--gif", &o.gif}};
  for (std::size_t i = 0; i < std::size(files); ++i)
    for (std::size_t j = i + 1; j < std::size(files); ++j) {
      const std::string &a = *files[i].second, &b = *files[j].second;
      // The trace's "-" is standard output, not a file.
      if (a.empty() || b.empty() || (i == 0 && a == "-")) continue;
      if (sameFile(a, b))
        return std::string(files[i].first) + " " + a + " and " + files[j].first + " " + b + " name the same file";
    }
  return {};
}

}  // namespace host
