#include "host/capture/output_places.h"

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <utility>

#include "host/capture/atomic_file.h"

namespace host {
namespace {

// The file a path names once its links are followed, dangling ones too:
// `.`, `..` and the links of the folders above resolved.
std::filesystem::path place(const std::string& p) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path followed = fs::absolute(followLinks(p), ec);
  if (ec) return p;
  fs::path out = fs::weakly_canonical(followed, ec);
  return ec ? followed.lexically_normal() : out;
}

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
  std::filesystem::path f = place(file), d = place(dir);
  if (sameFile(file, dir)) return option + " " + file + " and --png " + dir + " name the same place";
  if (f.parent_path() == d && frameName(f.filename().string()))
    return option + " " + file + " is among the frames --png " + dir + " writes";
  return {};
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return place(a) == place(b);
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
  if (!o.pngDir.empty()) {
    for (const auto& [option, path] : files) {
      if (path->empty() || *path == "-") continue;
      if (std::string why = clashWithPngs(option, *path, o.pngDir); !why.empty()) return why;
    }
  }
  return {};
}

}  // namespace host
