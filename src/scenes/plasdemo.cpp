// STUB: replaced by the plasma scene.
#include "scenes/plasdemo.h"
UC _PlasmaPlt[768];
const UC _NullPlt[48] = {};
const char* const para[23] = {};
void openPlasma(SI, SI, SI, SI) {}
void closePlasma() {}
void plasmaDemo() {}
