/*
 * Keeps one process-wide name in a function-local static, built on first use; the setter replaces
 * it in place, so references handed out earlier see the new name.
 */
#include "host/common/program_name.h"

#include <cstring>
#include <utility>

namespace host {
namespace {

std::string& name() {
  static std::string n = "vgademo";
  return n;
}

}  // namespace

std::string baseName(const char* argv0, const char* fallback) {
  if (!argv0) return fallback;
  const char* slash = std::strrchr(argv0, '/');
  const char* base = slash ? slash + 1 : argv0;
  return *base ? std::string(base) : std::string(fallback);
}

void setProgramName(std::string n) { name() = std::move(n); }

const std::string& programName() { return name(); }

}  // namespace host
