/*
 * Sends each open through one replaceable opener, kept outside the machine `m` so that boot's
 * rebuild of `m` leaves it set.
 */
#include "pc/files.h"

#include <cerrno>
#include <cstring>

#include "pc/machine.h"

namespace pc {
namespace {

class StandardOpener : public FileOpener {
 public:
  std::FILE* open(const char* name, const char* mode, std::string& reason) override {
    // Cleared so that an earlier call's error is not reported; if still 0 after a failure,
    // ENOENT's text is used.
    errno = 0;
    std::FILE* f = std::fopen(name, mode);
    if (!f) reason = std::strerror(errno ? errno : ENOENT);
    return f;
  }
};

FileOpener* opener = nullptr;

}  // namespace

FileOpener& standardFileOpener() {
  static StandardOpener standard;
  return standard;
}

void useFileOpener(FileOpener* o) { opener = o; }

std::FILE* fopen(const char* name, const char* mode) {
  // Fails before the opener is reached, so the sink hears nothing.
  if (!name || !mode) return nullptr;
  std::string reason;
  std::FILE* f = (opener ? *opener : standardFileOpener()).open(name, mode, reason);
  // The reason's text lives only until this function returns; a sink that keeps it must copy it.
  if (!f && m.sink) m.sink->fileMissing(name, reason.c_str());
  return f;
}

}  // namespace pc
