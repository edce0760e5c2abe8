// The entry of a front end. Each front end library (the window, the
// capture tool, the web page) defines it once; a program's main is
//
//   int main(int argc, char** argv) { return vgademo::run(shell::main, argc, argv); }
//
// and the front end it is linked with decides how the PC runs.
#pragma once

namespace vgademo {

// Plays `program` on the PC in this front end; returns the process's exit
// status.
int run(void (*program)(), int argc, char** argv);

}  // namespace vgademo
