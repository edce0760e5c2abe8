// The PC a program runs on: the services of the period machine under their
// period names. Video memory at A000h, 8-bit port I/O (the DAC at 3C7h,
// 3C8h, 3C9h, the CRT status at 3DAh, the system control port 61h), the
// video BIOS's mode switch, the keyboard (its controller at port 60h and
// interrupt 9, the BIOS's int 16h and the runtime's kbhit and getch), the
// timer chip (ports 40h and 43h) and the BIOS's tick count (int 1Ah), the
// BIOS data area at segment 0040h, and the C runtime's generator, speaker
// and millisecond wait. Time on this PC moves only when the program touches
// the hardware: every port access is 1 us, and waits move it to the moment
// waited for; a retrace starts every 14.2681 ms (70.086 Hz) and hands the
// displayed frame to the front end. Keys arrive at frame starts.
//
//   pc::int10(0x13);                                  // mode 13h
//   pc::outp(0x3C8, 1); pc::outp(0x3C9, 63);          // DAC entry 1: red...
//   pc::outp(0x3C9, 0); pc::outp(0x3C9, 0);
//   pc::video()[100 + 320 * 50] = 1;                  // a red pixel
//   while (!pc::kbhit()) {} pc::getch(); pc::int10(0x03);
//
// A key's BIOS word is its scan code << 8 | its character: Up is 48E0h
// (4800h from the standard services), 'a' 1E61h, Ctrl+C 2E03h, Shift+F1
// 5400h. getch gives the character, or 0 and then the scan code.
#pragma once
#include <vgademo/types.h>

namespace pc {

// The 64000 bytes of video memory at A000h:0000h, shown from mode 13h on.
UC* video();
// Writes value to 8-bit port `port` (1 us): 3C8h sets the DAC write index,
// 3C7h its read index, 3C9h steps red, green, blue (low 6 bits kept), 61h
// sets the system control bits 0..3, 20h with 20h acknowledges the keyboard
// interrupt, 43h with 00h latches the timer's channel 0; other ports and
// other values ignore it.
void outp(UI port, UC value);
// Reads 8-bit port `port` (1 us): 3DAh bit 3 retrace, bit 0 blanking; 61h
// bit 4 the refresh toggle; 3C9h the DAC; 60h the keyboard's last scan code
// byte (make, break = make | 80h, or the E0h prefix); 40h the timer's
// channel 0, low byte then high byte, of the latch while one is held; an
// unused port reads FFh.
UC inp(UI port);
// Reads port until (value & mask) == want, as the loop of inp would, ending
// at the same PC time; for a value that never comes it polls for ever, the
// frames going on meanwhile.
void waitPort(UI port, UC mask, UC want);
// The video BIOS: AX = 0013h sets mode 13h (screen cleared, BIOS palette),
// 0003h text mode.
void int10(UI ax);
// Whether a key is waiting. A kbhit that finds none, with no frame started
// since a kbhit that found none, waits for the next frame first, so an
// unpaced polling loop runs at the frame rate.
int kbhit();
// Takes the oldest waiting key's character (the BIOS buffer holds 15), or 0
// and then its scan code at the next call for a key without one (arrows,
// F1, Alt+letter), waiting frame by frame for a key if none is there.
int getch();
// int 16h with AH = cmd (Turbo C's bioskey): 00h takes the oldest key's
// word, waiting frame by frame; 01h gives it without taking it, 0 when none
// waits (ZF set), -1 for word 0000h, paced as kbhit; 02h the shift flags at
// 0040:0017h. The enhanced 10h/11h also give what 00h/01h drop (F11, F12,
// Ctrl+Up, Alt+arrows) and the grey keys with E0h in the character byte
// (00h from 00h/01h); 12h adds the held left/right Ctrl and Alt and the
// lock keys (0018h, 0096h) in the high byte. 02h/12h take 1 us; other cmds
// give 0.
int bioskey(int cmd);
// An interrupt handler: a function the interrupt calls.
using InterruptHandler = void (*)();
// The handler of interrupt n; for 9, the keyboard's, the BIOS's until the
// program installs its own. Other vectors are null.
InterruptHandler getvect(int n);
// Installs handler as interrupt 9's, called with each scan code byte at
// port 60h at the frame start its key arrives, in order; it reads port 60h
// and calls the old vector (the BIOS's, which acknowledges) or acknowledges
// itself with outp(0x20, 0x20). Null restores the BIOS's; other n ignored.
void setvect(int n, InterruptHandler handler);
// Our convenience: whether the key with scan code `key` is held now (E0h in
// the high byte for a grey key: 0x48 keypad 8, 0xE048 Up); 1 us.
int keyDown(UI key);
// The byte at seg:off (1 us): in segment 0040h the BIOS data area (shift
// flags 17h, 18h, 96h; key buffer head 1Ah, tail 1Ch, words 1Eh..3Dh; tick
// count 6Ch..6Fh; midnight flag 70h; other bytes 0), in A000h video memory;
// anything else reads 0.
UC peekb(UI seg, UI off);
// int 1Ah: AH = 00h gives the tick count (18.2065 a second since boot,
// 0..1800AFh) in CX:DX and returns AL = 1 once a midnight passed, clearing
// it; AH = 01h sets the count from CX:DX (modulo 1800B0h); other AH do
// nothing. 1 us each.
UI int1a(UI ax, UI& cx, UI& dx);
// The tick count by int 1Ah: cmd 1 sets it to newtime (and returns 0), any
// other cmd reads it (the midnight flag is cleared and lost, as it was).
SL biostime(int cmd, SL newtime);
// The runtime generator: 0..32767, never seeded, the same sequence every run.
int rand();
// Starts the speaker at hz hertz.
void sound(UI hz);
// Silences the speaker.
void nosound();
// Waits ms milliseconds of PC time.
void delay(UI ms);

}  // namespace pc
