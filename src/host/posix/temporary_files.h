// The temporary files of this process's outputs (AtomicFile), noted so that
// a signal handler that ends the process at once can remove them first.
#pragma once
#include <string>

namespace host {

// A temporary file to remove on an abrupt end: its slot, -1 when all are
// taken (then it is only removed the ordinary way). From any thread.
int noteTemporaryFile(const std::string& path);
void forgetTemporaryFile(int slot);  // -1: nothing
// Unlinks every noted file; async-signal-safe, for a handler about to _exit.
void removeTemporaryFiles();

}  // namespace host
