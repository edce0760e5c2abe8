// STUB: replaced by the window front end.
#include "pc/pc.h"
#include "shell/null.h"
int main() {
  pc::boot(pc::Clock::RealTime);
  shell::main();
  return 0;
}
