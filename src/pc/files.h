// The runtime's file opening, as the host lets the program have it.
//
// On the period machine `fopen` went to DOS, which had only disk files and a
// few device names. A host has more: pipes, sockets and devices that can
// block a reader for good. The front end therefore supplies how a file is
// opened, as it supplies the clock; the C library's own fopen is the
// default. A name that cannot be opened is reported to the machine's sink
// (Sink::fileMissing), so the front end can tell the user; the program
// itself only sees the null it always saw.
#pragma once
#include <cstdio>
#include <string>

namespace pc {

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // As std::fopen; on failure returns null and says why in `reason`.
  virtual std::FILE* open(const char* name, const char* mode, std::string& reason) = 0;
};
// std::fopen.
FileOpener& standardFileOpener();
// The opener every later fopen uses, until the next call; null gives the
// standard one. A host setting, kept across boots.
void useFileOpener(FileOpener* opener);

// The runtime's fopen for the program's code: through the opener in use,
// and a failure reported to the sink.
std::FILE* fopen(const char* name, const char* mode);

}  // namespace pc
