// The libraries SDL probes for a display or a sound device (libwayland,
// Xlib, libasound) report their failures on stderr by themselves. While one
// of those probes runs, stderr goes to /dev/null: this program reports a
// failure in its own single line, and a missing sound device not at all.
#pragma once

namespace host {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the real stderr while quiet, else -1
};

}  // namespace host
