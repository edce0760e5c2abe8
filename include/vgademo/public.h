// PUBLIC: memory fills and copies, the busy wait paced by the refresh
// toggle of port 61h, and the speaker's beep.
//
//   UC block[16 * 16];
//   _MemSet(block, 4, sizeof block);        // a 16 x 16 block of colour 4
//   _MemCpy(_VBuff, picture, 64000);        // a whole picture into _VBuff
//   Delay(100);                             // about 0.6 ms: see its contract
//   beep(440, 200);                         // A4 for 200 ms
#pragma once
#include <vgademo/types.h>

// Sets size bytes from dest to value; dest must hold them.
void _MemSet(UC* dest, UC value, UI size);
// Copies size bytes from src to dest, both of which must hold them;
// overlapping regions copy as if src were read out first.
void _MemCpy(UC* dest, UC* src, UI size);
// Busy-waits mSec / 5 periods of the port 61h refresh toggle (30.17 us
// each, so Delay(1000) is about 6 ms, not a second); touches port 61h only.
void Delay(UI mSec);
// Sounds herz hertz on the speaker for dly milliseconds of PC time, then
// silence; herz below 1 sounds nothing, dly below 1 waits nothing.
void beep(SI herz, SI dly);
