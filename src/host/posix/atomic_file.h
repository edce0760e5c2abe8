// Outputs written under a temporary name beside their place and renamed
// into it once complete, so that a failed run leaves no partial file.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace host {

// Writes all `size` bytes to `fd`, going on after short writes and signals.
// Returns an empty string on success, else the system's reason.
std::string writeAll(int fd, const void* data, std::size_t size);

// The temporary file's name for the final name NAME in one run:
// .part-UNIQUE-NAME, hidden and with the name's extension, by which another
// program writing it (ffmpeg) picks the format. Where that would pass the
// file system's longest name (`nameMax`), a name no longer than that: a dot,
// UNIQUE, a mark of the whole name, the start of its stem, its extension.
std::string temporaryName(const std::string& name, const std::string& unique, std::size_t nameMax);

// The path that `path`'s symbolic links lead to, followed one by one (at
// most 40, as the kernel does), up to a name that is no link: it may not
// exist (a dangling link names the file it would make). Directories above
// the last name are left as they are written.
std::string followLinks(const std::string& path);

// The output's place is what PATH names, followed through its links: a link
// to a regular file gets the file rewritten and stays a link; a dangling one
// gets the file it names made. The temporary file is made exclusively
// (O_EXCL) beside that file, under a name of this run's own, so runs writing
// one place at once each write a whole file and the last to finish wins.
// Written straight into, with nothing renamed or removed, whatever happens:
//  - something that is not a regular file (a device such as /dev/null, a
//    FIFO, a socket);
//  - a file this process already has open as standard output or standard
//    error, or as descriptor N named /dev/fd/N, /proc/self/fd/N or
//    /dev/stdout (also through links): the descriptor is written where it
//    stands, so `--trace /dev/stdout > file` fills the file the shell opened
//    and leaves /dev/stdout alone.
// A rewritten file keeps its permission bits (and, where the process may set
// them, its owner). A file with more than one name (a hard link) is
// rewritten in place once the run's output is complete, so every name keeps
// showing it.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();  // removes the temporary file unless it was committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::string& path() const { return path_; }
  // The file another program may write instead (ffmpeg): set by create().
  const std::string& tempPath() const { return tmp_; }
  // Whether create() chose to write straight into the place.
  bool direct() const { return direct_; }

  // Creates the temporary file for writing. Errors name the final path; one
  // cut short by a signal (a FIFO with no reader yet) says so.
  std::string create();
  std::string write(const void* data, std::size_t size);
  // Closes the temporary file (if this object opened it: another program
  // may have written it instead) and puts it into place. On an error the
  // temporary file is removed.
  std::string commit();
  void discard();

 private:
  std::string fail(int error);
  std::string path_, target_, tmp_;
  int fd_ = -1;
  bool direct_ = false;  // written straight into a device, pipe or open descriptor
  bool created_ = false;
  bool committed_ = false;
  mode_t mode_ = 0;
  bool keepMode_ = false;
  int slot_ = -1;  // in the list a second signal clears
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// The file a path names once its links are followed, dangling ones too:
// `.`, `..` and the links of the folders above resolved.
std::filesystem::path placeOf(const std::string& path);

// Whether two paths name one file: the same existing file (also through a
// hard link), or the same path once `.`, `..` and symbolic links (dangling
// ones too, which name the file they would make) are resolved.
bool sameFile(const std::string& a, const std::string& b);

// The whole file in one go, through an AtomicFile.
std::string writeFileAtomically(const std::string& path, const void* data, std::size_t size);

}  // namespace host
