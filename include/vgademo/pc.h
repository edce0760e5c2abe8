// The PC a program runs on: the services of the period machine under their
// period names. Video memory at A000h, 8-bit port I/O (the DAC at 3C7h,
// 3C8h, 3C9h, the CRT status at 3DAh, the system control port 61h), the
// video BIOS's mode switch, the BIOS keyboard buffer and the C runtime's
// generator, speaker and millisecond wait. Time on this PC moves only when
// the program touches the hardware: every port access is 1 us, and waits
// move it to the moment waited for; a retrace starts every 14.2681 ms
// (70.086 Hz) and hands the displayed frame to the front end.
//
//   pc::int10(0x13);                                  // mode 13h
//   pc::outp(0x3C8, 1); pc::outp(0x3C9, 63);          // DAC entry 1: red...
//   pc::outp(0x3C9, 0); pc::outp(0x3C9, 0);
//   pc::video()[100 + 320 * 50] = 1;                  // a red pixel
//   while (!pc::kbhit()) {} pc::getch(); pc::int10(0x03);
#pragma once
#include <vgademo/types.h>

namespace pc {

// The 64000 bytes of video memory at A000h:0000h, shown from mode 13h on.
UC* video();
// Writes value to 8-bit port `port` (1 us): 3C8h sets the DAC write index,
// 3C7h its read index, 3C9h steps red, green, blue (low 6 bits kept), 61h
// sets the system control bits 0..3; other ports ignore it.
void outp(UI port, UC value);
// Reads 8-bit port `port` (1 us): 3DAh bit 3 retrace, bit 0 blanking; 61h
// bit 4 the refresh toggle; 3C9h the DAC; an unused port reads FFh.
UC inp(UI port);
// Reads port until (value & mask) == want, as the loop of inp would, ending
// at the same PC time; for a value that never comes it polls for ever, the
// frames going on meanwhile.
void waitPort(UI port, UC mask, UC want);
// The video BIOS: AX = 0013h sets mode 13h (screen cleared, BIOS palette),
// 0003h text mode.
void int10(UI ax);
// Whether a key is waiting. A kbhit with no frame started since the last
// kbhit waits for the next frame first, so an unpaced polling loop runs at
// the frame rate.
int kbhit();
// Takes the oldest waiting key (the BIOS buffer holds 15), waiting frame by
// frame for one if none is there.
int getch();
// The runtime generator: 0..32767, never seeded, the same sequence every run.
int rand();
// Starts the speaker at hz hertz.
void sound(UI hz);
// Silences the speaker.
void nosound();
// Waits ms milliseconds of PC time.
void delay(UI ms);

}  // namespace pc
