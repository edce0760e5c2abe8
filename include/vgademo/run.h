// The entry of a program. A program is a function that plays on the PC; its
// main hands it to the front end it is linked with, which decides how the PC
// runs: the window (vgademo_window: real time, a window, keys and sound),
// the capture tool (vgademo_capture: virtual time, the capture options) or
// the web page. vgademo_add_program builds all three from one file.
//
//   void hello() { _Init0x13(); /* ... */ _Close0x13(); }
//
//   int main(int argc, char** argv) { return vgademo::run(hello, argc, argv); }
#pragma once

namespace vgademo {

// Boots the PC, plays `program` on it in the linked front end and returns
// the process's exit status.
int run(void (*program)(), int argc, char** argv);

}  // namespace vgademo
