// How the native front ends let the program open files: regular files only,
// and never a wait. A FIFO blocks its reader until a writer comes, a device
// such as /dev/zero reads without end, a socket or a directory is no file
// of data at all; each of them counts as a name that cannot be opened.
#pragma once
#include <cstdio>
#include <set>
#include <string>

#include "host/common/program_name.h"
#include "pc/files.h"

namespace host {

// Opens with O_NONBLOCK (so a FIFO with no writer cannot block the open),
// checks the opened descriptor with fstat and refuses what is not a regular
// file; the file is then read as usual, blocking.
class RegularFileOpener : public pc::FileOpener {
 public:
  std::FILE* open(const char* name, const char* mode, std::string& reason) override;
};
RegularFileOpener& regularFiles();

// The line a front end writes when the program could not open a file, once
// per name: "PROGRAM: cannot open NAME in DIR: REASON; PROGRAM goes on
// without it", PROGRAM being the program's name (programName()).
class MissingFileNotice {
 public:
  explicit MissingFileNotice(std::string program, std::FILE* to = stderr)
      : program_(std::move(program)), to_(to) {}
  void report(const char* name, const char* reason);

 private:
  std::string program_;
  std::FILE* to_;
  std::set<std::string> told_;
};

}  // namespace host
