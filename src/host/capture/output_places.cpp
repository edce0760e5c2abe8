#include "host/capture/output_places.h"

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <utility>

#include "host/posix/atomic_file.h"

namespace host {
namespace {

// A name the PNG frames take: frame-NNNNNN.png, six digits or more.
bool frameName(const std::string& name) {
  const std::string head = "frame-", tail = ".png";
  if (name.size() < head.size() + 6 + tail.size()) return false;
  if (name.compare(0, head.size(), head) != 0 || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  for (std::size_t i = head.size(); i < name.size() - tail.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// Why an output at `file` would clash with the PNG frames in `dir`, if it does.
std::string clashWithPngs(const std::string& option, const std::string& file, const std::string& dir) {
  std::filesystem::path f = placeOf(file), d = placeOf(dir);
  if (sameFile(file, dir)) return option + " " + file + " and --png " + dir + " name the same place";
  if (f.parent_path() == d && frameName(f.filename().string()))
    return option + " " + file + " is among the frames --png " + dir + " writes";
  return {};
}

}  // namespace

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
  if (!o.pngDir.empty()) {
    for (const auto& [option, path] : files) {
      if (path->empty() || *path == "-") continue;
      if (std::string why = clashWithPngs(option, *path, o.pngDir); !why.empty()) return why;
    }
  }
  return {};
}

}  // namespace host
