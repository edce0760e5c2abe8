// stuck: a program that stops touching the PC, as a first program often
// does. It shows ten frames of a grey bar, then writes video memory for
// ever without a port access, a retrace wait or a key poll. Through
// `volatile` the compiler keeps every write, so the loop stays; the front
// ends must still stop it (see the runner's watchdog).
#include <vgademo/glib.h>
#include <vgademo/pc.h>
#include <vgademo/run.h>

void stuck() {
  _Init0x13();
  volatile UC* v = pc::video();
  for (int i = 0; i < 320 * 20; ++i) v[320 * 90 + i] = 7;
  for (int frame = 0; frame < 10; ++frame) _WaitVert();
  for (unsigned n = 0;; ++n) v[n % 64000] = UC(n);
}

int main(int argc, char** argv) { return vgademo::run(stuck, argc, argv); }
