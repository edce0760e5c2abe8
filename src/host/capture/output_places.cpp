/*
 * Compares output paths by the file they reach, or by resolved spelling when either cannot be
 * looked up.
 */
#include "host/capture/output_places.h"

#include <sys/stat.h>

#include <filesystem>

namespace host {

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  namespace fs = std::filesystem;
  std::error_code ea, eb;
  // An output may not exist yet: weakly_canonical resolves the part that does, so ./a.txt equals
  // a.txt.
  fs::path pa = fs::weakly_canonical(fs::absolute(a, ea), ea), pb = fs::weakly_canonical(fs::absolute(b, eb), eb);
  if (ea || eb) return a == b;
  return pa == pb;
}

std::string outputsThatCollide(const CaptureOptions& o) {
  // A trace to "-" has no path to compare.
  if (!o.trace.empty() && o.trace != "-" && !o.video.empty() && sameFile(o.trace, o.video))
    return "--trace " + o.trace + " and --video " + o.video + " name the same file";
  return {};
}

}  // namespace host
