// The terminal front end's signals beside SIGINT and SIGTERM (see
// host/window/stop_signals.h): SIGHUP (the terminal went away) ends the
// program as they do, SIGWINCH asks for a redraw at the new size. The
// handlers only raise flags.
#pragma once

namespace host::term {

void installTermSignals();
bool hangupSignalled();
// True once after each SIGWINCH.
bool takeResize();

}  // namespace host::term
