// The demo: module NULL's main on the PC, in whichever front end this file
// is linked with (vgademo: the window; vgademo-capture: the capture tool;
// vgademo.html: the web page).
#include <vgademo/run.h>
#include "shell/null.h"

int main(int argc, char** argv) { return vgademo::run(shell::main, argc, argv); }
