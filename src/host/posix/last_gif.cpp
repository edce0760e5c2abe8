#include "host/posix/last_gif.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace host {
namespace {

// NAME-FRAME.gif made empty in the current directory, or NAME-FRAME-2.gif
// and on when that name is taken (at most 100 tries): it holds the name,
// so that no file is replaced, until the capture tool puts the whole GIF
// in its place. Empty with `why` set when none could be made.
std::string reserveName(const std::string& base, std::string& why) {
  for (int n = 1; n <= 100; ++n) {
    // Built piece by piece: GCC 12 warns of a write past the short-string
    // buffer in the one-expression form.
    std::string file = base;
    if (n > 1) {
      file += '-';
      file += std::to_string(n);
    }
    file += ".gif";
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return file;
    }
    if (errno != EEXIST) {
      why = file + ": " + std::strerror(errno);
      return {};
    }
  }
  why = "every name up to " + base + "-100.gif is taken";
  return {};
}

bool writeAll(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

// The last line the child said, for the message of a failed save.
std::string lastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\n");
  if (end == std::string::npos) return {};
  std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

std::string captureToolPath(const std::string& program) {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  std::string exe = n > 0 ? std::string(buf.data(), std::size_t(n)) : std::string();
  std::size_t slash = exe.rfind('/');
  std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
  return dir + "/" + program + "-capture";
}

LastGif::LastGif(std::string name, std::string tool, double seconds, std::function<void(const std::string&)> tell)
    : program_(std::move(name)), tool_(std::move(tool)), seconds_(seconds), tell_(std::move(tell)) {}

LastGif::~LastGif() {
  if (waiter_.joinable()) waiter_.join();
}

void LastGif::save(std::uint64_t last, std::string record) {
  if (busy_.exchange(true)) {
    tell_(program_ + ": no GIF: the one before is still being saved\n");
    return;
  }
  if (waiter_.joinable()) waiter_.join();  // done: busy_ was false
  std::string why;
  std::string file = reserveName(program_ + "-" + std::to_string(last), why);
  if (file.empty()) {
    tell_(program_ + ": no GIF: " + why + "\n");
    busy_ = false;
    return;
  }
  std::uint64_t first = firstFrameOfLast(seconds_, last);
  waiter_ = std::thread([this, record = std::move(record), file, first, last]() mutable {
    run(std::move(record), file, first, last);
    busy_ = false;
  });
}

// On the waiting thread: the record into a temporary file, the capture
// tool started on it (posix_spawn: no shell, the paths are arguments), its
// end awaited, the temporary removed.
void LastGif::run(std::string record, std::string file, std::uint64_t first, std::uint64_t last) {
  auto fail = [&](const std::string& why) {
    unlink(file.c_str());  // the empty file that held the name
    tell_(program_ + ": no GIF: " + why + "\n");
  };
  const char* tmpdir = std::getenv("TMPDIR");
  std::string tmp = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/" + program_ + "-record-XXXXXX";
  std::vector<char> path(tmp.begin(), tmp.end());
  path.push_back(0);
  int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot make a temporary file in " + tmp.substr(0, tmp.rfind('/')) + ": " + std::strerror(errno));
  tmp = path.data();
  bool written = writeAll(fd, record);
  int werr = errno;
  if (close(fd) != 0 && written) written = false, werr = errno;
  std::string().swap(record);  // the copy is not kept while the child runs
  if (!written) {
    unlink(tmp.c_str());
    return fail(tmp + ": " + std::strerror(werr));
  }

  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) {
    unlink(tmp.c_str());
    return fail(std::string("no pipe: ") + std::strerror(errno));
  }
  std::string frames = std::to_string(first) + ":" + std::to_string(last);
  // The replay runs to the record's end, which may hold the frame after
  // the one on screen (the key came during its hand-over); the record's
  // checks are all checked, so a replay that strays fails the save.
  std::vector<std::string> args = {tool_, "--input", tmp, "--frames", frames, "--gif", file};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acts, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&acts, err[1], 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
  posix_spawn_file_actions_addclosefrom_np(&acts, 3);  // none of the session's descriptors
#endif
  // A process group of its own: the Ctrl+C typed at the window's terminal
  // ends the session, not a save under way. Signals as a new process has.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, tool_.c_str(), &acts, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acts);
  posix_spawnattr_destroy(&attr);
  close(err[1]);
  if (spawned != 0) {
    close(err[0]);
    unlink(tmp.c_str());
    return fail(tool_ + ": " + std::strerror(spawned));
  }
  std::string said;
  char buf[4096];
  for (;;) {  // ends at the child's end (the pipe's last writer)
    ssize_t n = read(err[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(buf, std::size_t(n));
    if (said.size() > 65536) said.erase(0, said.size() - 4096);  // only the end is told
  }
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  unlink(tmp.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    tell_(program_ + ": GIF " + file + " (frames " + std::to_string(first) + "-" + std::to_string(last) + ")\n");
    return;
  }
  std::string line = lastLine(said);
  fail(line.empty() ? tool_ + " failed" : line);
}

}  // namespace host
