// PUBLIC: memory fills and copies, the refresh-paced busy wait, the beep.
#pragma once
#include "common/types.h"

void _MemSet(UC* dest, UC value, UI size);
void _MemCpy(UC* dest, UC* src, UI size);
void Delay(UI mSec);
void beep(SI herz, SI dly);
