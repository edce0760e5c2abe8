#include "host/capture/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace host {

std::string writeAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::strerror(n < 0 ? errno : EIO);
    p += n;
    size -= std::size_t(n);
  }
  return {};
}

std::string temporaryName(const std::string& name, std::size_t nameMax) {
  std::string plain = ".part-" + name;
  if (plain.size() <= nameMax) return plain;
  // As long as the name itself: a short mark of the whole name (so that two
  // long names with a common start keep apart), the start of the stem, and
  // the extension.
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  char mark[16];
  std::snprintf(mark, sizeof mark, ".%08x-", h);
  auto dot = name.rfind('.');
  std::string ext = dot != std::string::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : "";
  std::size_t keep = name.size() > std::strlen(mark) + ext.size() ? name.size() - std::strlen(mark) - ext.size() : 0;
  return mark + name.substr(0, keep) + ext;
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  auto slash = path_.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  long max = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  tmp_ = dir + temporaryName(name, max > 0 ? std::size_t(max) : 255);
}

AtomicFile::~AtomicFile() { discard(); }

std::string AtomicFile::fail(int error) {
  discard();
  return path_ + ": " + std::strerror(error ? error : EIO);
}

std::string AtomicFile::create() {
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0) {
    // The rename at the end could not put a file over a directory: say so
    // now, not after the run.
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    // A device, a pipe or a socket in the place (/dev/null, /dev/stdout, a
    // FIFO that a reader waits on) takes the bytes as they come: a file
    // renamed over it would put a plain file where the device was.
    if (!S_ISREG(st.st_mode)) {
      direct_ = true;
      tmp_ = path_;
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      return fd_ < 0 ? fail(errno) : std::string();
    }
  }
  fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ < 0 ? fail(errno) : std::string();
}

std::string AtomicFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) return path_ + ": not open";
  std::string err = writeAll(fd_, data, size);
  if (!err.empty()) {
    discard();
    return path_ + ": " + err;
  }
  return {};
}

std::string AtomicFile::commit() {
  if (fd_ >= 0) {
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) return fail(errno);
  }
  if (!direct_ && std::rename(tmp_.c_str(), path_.c_str()) != 0) return fail(errno);
  committed_ = true;
  return {};
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!committed_ && !direct_) std::remove(tmp_.c_str());
  committed_ = true;  // nothing more to remove
}

std::string writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
  AtomicFile file(path);
  std::string err = file.create();
  if (err.empty()) err = file.write(data, size);
  if (err.empty()) err = file.commit();
  return err;
}

}  // namespace host
