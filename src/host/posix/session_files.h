// What the real-time front ends share for --record and --replay: the
// record's file made at the start and written whole at every way out, and
// a record read to be played at its frames in real time.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "host/common/runner.h"
#include "host/posix/record_file.h"

namespace host {

class SessionFiles {
 public:
  // Makes the record's place (when `record` is not empty) and reads the
  // record to replay (when `replay` is not empty, made for `program`); on
  // failure returns false and sets `error`. Warnings (another toolkit
  // version) go to `warn`.
  bool open(const std::string& record, const std::string& replay, const std::string& program, std::FILE* warn,
            std::string& error);
  // Gives the runner the record to write and the events to play.
  void attach(Runner& runner);
  // The record's write failed: why (empty when it did not, or there is none).
  std::string recordError() const;

 private:
  std::unique_ptr<RecordFile> record_;
  InputSchedule replay_;
  std::string recordError_;
};

}  // namespace host
