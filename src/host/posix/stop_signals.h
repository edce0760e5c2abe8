// SIGINT, SIGTERM and SIGHUP as a request to stop, for the real-time front
// ends. The handlers only raise a flag; the host clock's sleep ends on it,
// and the front ends look at it on every frame and unwind from there. The
// window looks at it at every wait for the X server too, and then leaves
// without closing the window: an X server that has stopped answering would
// hold that up for good, and the server cleans up after a client that is
// gone. The terminal restores the terminal on the way out.
#pragma once

namespace host {

void installStopSignals();
bool stopSignalled();

}  // namespace host
