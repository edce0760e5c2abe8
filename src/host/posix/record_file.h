// A live session's record on disk: its place is made at the start (so that
// a place that cannot be written is told before the session), and the whole
// record is written and put in place once, at the end, as the capture's
// outputs are (AtomicFile): a session that ends any way leaves a whole
// record, and one that never commits leaves none.
#pragma once
#include <mutex>
#include <string>

#include "host/posix/atomic_file.h"

namespace host {

class RecordFile {
 public:
  explicit RecordFile(std::string path) : file_(std::move(path)) {}
  // Makes the temporary file; an error names the place.
  std::string open() { return file_.create(); }
  // Writes `text` and puts the file in place; an error message or empty.
  // From any thread; once (a second call returns the first's result).
  std::string commit(const std::string& text);
  const std::string& path() const { return file_.path(); }

 private:
  AtomicFile file_;
  std::mutex m_;
  bool done_ = false;
  std::string result_;
};

}  // namespace host
