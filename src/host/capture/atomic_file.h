// Outputs written under a temporary name beside their place and renamed
// into it once complete, so that a failed run leaves no partial file.
#pragma once
#include <cstddef>
#include <string>

namespace host {

// Writes all `size` bytes to `fd`, going on after short writes and signals.
// Returns an empty string on success, else the system's reason.
std::string writeAll(int fd, const void* data, std::size_t size);

// The temporary file's name for the final name NAME: .part-NAME, hidden and
// with the name's extension, by which another program writing it (ffmpeg)
// picks the format. Where that would pass the file system's longest name
// (`nameMax`), a name of NAME's own length: a dot and a mark of the whole
// name, the start of its stem, its extension.
std::string temporaryName(const std::string& name, std::size_t nameMax);

// The temporary file is DIR/temporaryName(NAME) for DIR/NAME, on the same
// file system (so the rename is atomic). Where the place already holds
// something that is not a regular file (a device such as /dev/null, a FIFO,
// a socket), the output is written straight into it and nothing is renamed
// or removed.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();  // removes the temporary file unless it was committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::string& path() const { return path_; }
  const std::string& tempPath() const { return tmp_; }

  // Creates the temporary file for writing. Errors name the final path.
  std::string create();
  std::string write(const void* data, std::size_t size);
  // Closes the temporary file (if this object opened it: another program
  // may have written it instead) and renames it into place. On an error the
  // temporary file is removed.
  std::string commit();
  void discard();

 private:
  std::string fail(int error);
  std::string path_, tmp_;
  int fd_ = -1;
  bool direct_ = false;  // written straight into a device or pipe
  bool committed_ = false;
};

// The whole file in one go, through an AtomicFile.
std::string writeFileAtomically(const std::string& path, const void* data, std::size_t size);

}  // namespace host
