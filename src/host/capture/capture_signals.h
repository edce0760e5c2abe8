// SIGINT, SIGTERM and SIGHUP during a capture: the run stops at the next
// frame and leaves, like a failed one, no temporary file and no partial
// output. The handler only notes the first signal. A second one (a second
// Ctrl+C when the first is slow to take effect, ffmpeg finishing) ends the
// process at once: it kills the children noted here (ffmpeg), removes the
// temporary files noted here and exits with 128 + the signal's number.
#pragma once
#include <sys/types.h>

#include <string>

namespace host {

class CaptureSignals {
 public:
  CaptureSignals();   // catches the three signals
  ~CaptureSignals();  // gives them back their earlier handling
  CaptureSignals(const CaptureSignals&) = delete;
  CaptureSignals& operator=(const CaptureSignals&) = delete;

  // The signal that arrived, 0 if none.
  static int caught();
  // "stopped by SIGINT" and the like.
  static std::string describe(int sig);

  // A temporary file for a second signal to remove: its slot, -1 when all
  // are taken (then it is only removed the ordinary way). From any thread.
  static int noteTemporaryFile(const std::string& path);
  static void forgetTemporaryFile(int slot);  // -1: nothing
  // A child for a second signal to kill (SIGKILL); 0 forgets it.
  static void noteChild(pid_t pid);
};

}  // namespace host
