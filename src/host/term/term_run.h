// A program of the toolkit on the PC in real time, shown in the terminal
// it was started in (see term_sink.h). Returns the process's exit status:
// 0 when the program ended or was stopped, 1 when stdout is no terminal,
// 2 for a bad option.
#pragma once

namespace host {

int runTerminal(void (*program)(), int argc, char** argv);

}  // namespace host
