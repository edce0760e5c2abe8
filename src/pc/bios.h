// The video BIOS (int 10h): what its set-mode service does to the machine.
#pragma once
#include "pc/dac.h"

namespace pc {

// The palette the video BIOS loads on a switch to mode 13h.
void loadDefaultPalette(Dac& dac);

}  // namespace pc
