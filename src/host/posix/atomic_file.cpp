#include "host/posix/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "host/posix/temporary_files.h"

namespace host {
namespace {

// The descriptor N of a name for one: /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N. -1 for any other name.
int descriptorNamed(const std::string& p) {
  if (p == "/dev/stdout") return 1;
  if (p == "/dev/stderr") return 2;
  for (const char* dir : {"/dev/fd/", "/proc/self/fd/"}) {
    std::size_t n = std::strlen(dir);
    if (p.compare(0, n, dir) != 0 || p.size() == n || p.size() > n + 9) continue;
    int fd = 0;
    for (std::size_t i = n; i < p.size(); ++i) {
      if (p[i] < '0' || p[i] > '9') return -1;
      fd = fd * 10 + (p[i] - '0');
    }
    return fd;
  }
  return -1;
}

// The next name of a symbolic link, relative to the link's own directory;
// empty when `p` is no link.
std::string linkTarget(const std::string& p) {
  struct stat ls;
  if (::lstat(p.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode)) return {};
  char buf[PATH_MAX];
  ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
  if (n <= 0 || std::size_t(n) >= sizeof buf) return {};
  std::string t(buf, std::size_t(n));
  if (t[0] != '/') {
    auto slash = p.rfind('/');
    t = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + t;
  }
  return t;
}

// A duplicate of the descriptor this process has open on the regular file
// `st` when the output is that descriptor: standard output or error, or one
// named along the path's links. -1 if none.
int openDescriptorFor(const std::string& path, const struct stat& st) {
  std::vector<int> fds = {STDOUT_FILENO, STDERR_FILENO};
  std::string p = path;
  for (int hop = 0; hop < 40 && !p.empty(); ++hop) {
    if (int fd = descriptorNamed(p); fd >= 0) fds.push_back(fd);
    p = linkTarget(p);
  }
  for (int fd : fds) {
    struct stat fs;
    if (::fstat(fd, &fs) == 0 && fs.st_dev == st.st_dev && fs.st_ino == st.st_ino)
      return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  }
  return -1;
}

std::string uniqueMark() {
  static std::random_device device;
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string mark = std::to_string(::getpid()) + "-";
  std::uint32_t r = device();
  for (int i = 0; i < 6; ++i, r /= 36) mark += kDigits[r % 36];
  return mark;
}

std::string copyFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return std::strerror(errno);
  int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return std::strerror(e);
  }
  std::string err;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = std::strerror(errno);
    if (n <= 0) break;
    err = writeAll(out, buf, std::size_t(n));
    if (!err.empty()) break;
  }
  ::close(in);
  if (::close(out) != 0 && err.empty()) err = std::strerror(errno);
  return err;
}

}  // namespace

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

std::string temporaryName(const std::string& name, const std::string& unique, std::size_t nameMax) {
  std::string plain = ".part-" + unique + "-" + name;
  if (plain.size() <= nameMax) return plain;
  // No longer than the longest name: the run's mark, a short mark of the
  // whole name (so that two long names with a common start keep apart), the
  // start of the stem, and the extension.
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  char mark[16];
  std::snprintf(mark, sizeof mark, "-%08x-", h);
  std::string prefix = "." + unique + mark;
  auto dot = name.rfind('.');
  std::string ext = dot != std::string::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : "";
  std::size_t used = prefix.size() + ext.size();
  std::size_t keep = nameMax > used ? std::min(nameMax - used, name.size()) : 0;
  return prefix + name.substr(0, keep) + ext;
}

std::string followLinks(const std::string& path) {
  std::string p = path;
  for (int hop = 0; hop < 40; ++hop) {
    std::string next = linkTarget(p);
    if (next.empty()) return p;
    p = next;
  }
  return p;  // still a link: create() refuses it
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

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
    if (S_ISREG(st.st_mode)) {
      if (int fd = openDescriptorFor(path_, st); fd >= 0) {
        direct_ = true;
        tmp_ = path_;
        fd_ = fd;
        return {};
      }
    } else {
      // A device, a pipe or a socket in the place (/dev/null, a FIFO that a
      // reader waits on) takes the bytes as they come: a file renamed over
      // it would put a plain file where the device was.
      direct_ = true;
      tmp_ = path_;
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0 && errno == EINTR) return path_ + ": interrupted while waiting for a reader";
      return fd_ < 0 ? fail(errno) : std::string();
    }
  }
  target_ = followLinks(path_);
  struct stat ts;
  if (::lstat(target_.c_str(), &ts) == 0) {
    if (S_ISLNK(ts.st_mode)) return fail(ELOOP);
    if (S_ISREG(ts.st_mode)) {
      keepMode_ = true;
      mode_ = ts.st_mode & 07777;
      uid_ = ts.st_uid;
      gid_ = ts.st_gid;
    }
  }
  auto slash = target_.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  long max = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
    tmp_ = dir + temporaryName(name, uniqueMark(), max > 0 ? std::size_t(max) : 255);
    fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) return fail(errno);
  }
  if (fd_ < 0) return fail(EEXIST);
  created_ = true;
  slot_ = noteTemporaryFile(tmp_);
  if (keepMode_) {
    // The owner first: a change of owner clears the set-ID bits.
    if (::fchown(fd_, uid_, gid_) != 0) { /* not ours to give away: the process's own then */ }
    ::fchmod(fd_, mode_);
  }
  return {};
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
  if (direct_) {
    committed_ = true;
    return {};
  }
  if (!created_ || committed_) return path_ + ": nothing to commit";
  struct stat now;
  if (::lstat(target_.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_nlink > 1) {
    // Each of the file's names shows the new content.
    if (std::string err = copyFile(tmp_, target_); !err.empty()) {
      discard();
      return path_ + ": " + err;
    }
    discard();  // the temporary file goes; the output is in place
    return {};
  }
  if (std::rename(tmp_.c_str(), target_.c_str()) != 0) {
    int e = errno;
    if (e == ENOENT && ::access(tmp_.c_str(), F_OK) != 0) {
      discard();
      return path_ + ": its temporary file " + tmp_ + " was removed by another program before the run ended";
    }
    return fail(e);
  }
  committed_ = true;
  forgetTemporaryFile(slot_);
  slot_ = -1;
  return {};
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (created_ && !committed_ && !direct_) std::remove(tmp_.c_str());
  forgetTemporaryFile(slot_);
  slot_ = -1;
  committed_ = true;  // nothing more to remove
}

std::filesystem::path placeOf(const std::string& p) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path followed = fs::absolute(followLinks(p), ec);
  if (ec) return p;
  fs::path out = fs::weakly_canonical(followed, ec);
  return ec ? followed.lexically_normal() : out;
}


bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return placeOf(a) == placeOf(b);
}

std::string writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
  AtomicFile file(path);
  std::string err = file.create();
  if (err.empty()) err = file.write(data, size);
  if (err.empty()) err = file.commit();
  return err;
}

}  // namespace host
