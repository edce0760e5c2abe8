// vgademo-term: the demo on the emulated PC in real time, in a terminal.
#include "host/term/term_run.h"
#include "shell/null.h"

int main(int argc, char** argv) { return host::runTerminal(shell::main, argc, argv); }
