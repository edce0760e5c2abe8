/*
 * Opens a session's replay and record and hands both to the runner. The replay is read first, so
 * one that fails returns before the record's file is made.
 */
#include "host/posix/session_files.h"

#include <vector>

#include "host/script/capture_options.h"

namespace host {

bool SessionFiles::open(const std::string& record, const std::string& replay, const std::string& program,
                        std::FILE* warn, std::string& error) {
  if (!replay.empty()) {
    std::vector<std::string> warnings;
    auto script = readInputFor(replay, program, error, warnings);
    if (!script) return false;
    for (const std::string& w : warnings) std::fprintf(warn, "%s: warning: %s\n", program.c_str(), w.c_str());
    replay_ = expandInput(script->events);
  }
  if (!record.empty()) {
    record_ = std::make_unique<RecordFile>(record);
    // record_ stays set after this failure, so attach() belongs after an open() that returned
    // true.
    if (std::string err = record_->open(); !err.empty()) {
      error = "cannot write the record: " + err;
      return false;
    }
  }
  return true;
}

void SessionFiles::attach(Runner& runner) {
  if (!replay_.empty()) runner.input(replay_);  // its jumps stay out: real time makes its own
  // The callback holds this, so the object must stay alive and unmoved while the runner can still
  // call it.
  if (record_)
    runner.record([this](const std::string& text) {
      if (std::string err = record_->commit(text); !err.empty()) recordError_ = "cannot write the record: " + err;
    });
}

std::string SessionFiles::recordError() const { return recordError_; }

}  // namespace host
