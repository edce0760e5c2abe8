// SIGINT, SIGTERM and SIGHUP as a request to stop. The handlers only raise
// a flag; the window front end looks at it on every frame and at every wait
// for the X server, and unwinds from there. The program then leaves without
// closing the window: an X server that has stopped answering would hold
// that up for good, and the server cleans up after a client that is gone.
#pragma once

namespace host {

void installStopSignals();
bool stopSignalled();

}  // namespace host
