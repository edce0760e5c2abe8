// STUB
#include "pc/pc.h"
#include "shell/null.h"
int main() {
  pc::boot(pc::Clock::Virtual);
  shell::main();
  return 0;
}
