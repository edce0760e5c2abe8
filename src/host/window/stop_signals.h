// SIGINT and SIGTERM as a request to stop. The handlers only raise a flag;
// the window front end looks at it on every frame and unwinds from there,
// where it is safe to close the window and shut SDL down.
#pragma once

namespace host {

void installStopSignals();
bool stopSignalled();

}  // namespace host
