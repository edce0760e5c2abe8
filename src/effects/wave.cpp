// STUB: replaced by the ripple.
#include "effects/wave.h"
SI _SinTable[360];
void makeSineTable() {}
void dHWave(double, SI, SI, char*) {}
void wave(char*, char*) {}
