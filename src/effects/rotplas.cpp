// STUB: replaced by the plasma rotation.
#include "effects/rotplas.h"
void RotatePlasma(UC*) {}
