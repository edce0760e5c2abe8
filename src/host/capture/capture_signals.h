// SIGINT, SIGTERM and SIGHUP during a capture: the run stops at the next
// frame and leaves, like a failed one, no temporary file and no partial
// output. The handler only notes the signal; a second one of them ends the
// process at once (the handler is reset after the first).
#pragma once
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
};

}  // namespace host
