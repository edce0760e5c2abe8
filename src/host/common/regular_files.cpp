/*
 * Opens a file as a raw descriptor first, so its kind is known before a C stream is built on it; a
 * failure gives null and a reason in words. The notice class prints such a failure, once for each
 * name.
 */
#include "host/common/regular_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace host {

std::FILE* RegularFileOpener::open(const char* name, const char* mode, std::string& reason) {
  if (!name || !mode) {
    reason = std::strerror(EINVAL);
    return nullptr;
  }
  // The '+' counts anywhere in the mode, so "r+b" and "rb+" both give O_RDWR.
  bool update = std::strchr(mode, '+') != nullptr;
  int flags;
  switch (mode[0]) {
    case 'r': flags = update ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default:
      reason = std::strerror(EINVAL);
      return nullptr;
  }
  int fd;
  do fd = ::open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  bool statted = ::fstat(fd, &st) == 0;
  // Asking the descriptor, not the name, means the file checked is the very one that gets read.
  if (!statted || !S_ISREG(st.st_mode)) {
    reason = !statted ? std::strerror(errno) : S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    ::close(fd);
    return nullptr;
  }
  // A regular file never blocks anyway; reads go on as the C library does them.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // From here the stream owns the descriptor, and fclose closes both.
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) {
    // Taken before close, which may overwrite errno.
    reason = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

RegularFileOpener& regularFiles() {
  static RegularFileOpener opener;
  return opener;
}

void MissingFileNotice::report(const char* name, const char* reason) {
  // insert's second is false for a name already told.
  if (!name || !told_.insert(name).second) return;
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  if (ec) dir = "the current directory";
  std::fprintf(to_, "%s: cannot open %s in %s: %s; %s goes on without it\n", program_.c_str(), name,
               dir.c_str(), reason && *reason ? reason : "unknown reason", program_.c_str());
  std::fflush(to_);
}

}  // namespace host
