// The terminal front end's own signals beside the stop signals (SIGINT,
// SIGTERM and SIGHUP, see host/posix/stop_signals.h): SIGWINCH asks for a
// redraw at the new size, SIGTSTP for the terminal back and the process
// stopped until SIGCONT (unless the process was started with SIGTSTP
// ignored). The handlers only raise flags; the front end acts on them at
// the next frame.
#pragma once

namespace host::term {

void installTermSignals();
// True once after each SIGWINCH.
bool takeResize();
// True once after each SIGTSTP.
bool takeSuspend();
// Stops the process as SIGTSTP's default action does and returns once it
// is continued (SIGCONT). In an orphaned process group, which no shell
// would continue, the kernel discards the stop and this returns at once.
void stopProcess();

}  // namespace host::term
