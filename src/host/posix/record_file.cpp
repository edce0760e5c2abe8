/*
 * Writes the record once under a mutex; later callers get the stored result, and a failed write
 * skips the commit.
 */
#include "host/posix/record_file.h"

namespace host {

std::string RecordFile::commit(const std::string& text) {
  std::lock_guard lock(m_);
  if (done_) return result_;
  done_ = true;
  result_ = file_.write(text.data(), text.size());
  if (result_.empty()) result_ = file_.commit();
  return result_;
}

}  // namespace host
