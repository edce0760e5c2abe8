#include "host/capture/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  auto slash = path_.rfind('/');
  tmp_ = slash == std::string::npos ? ".part-" + path_
                                    : path_.substr(0, slash + 1) + ".part-" + path_.substr(slash + 1);
}

AtomicFile::~AtomicFile() { discard(); }

std::string AtomicFile::fail(int error) {
  discard();
  return path_ + ": " + std::strerror(error ? error : EIO);
}

std::string AtomicFile::create() {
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
  if (std::rename(tmp_.c_str(), path_.c_str()) != 0) return fail(errno);
  committed_ = true;
  return {};
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!committed_) std::remove(tmp_.c_str());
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
