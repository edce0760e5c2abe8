// STUB: replaced by the plasma generator.
#include "effects/drawplas.h"
void DrawPlasma(SI, SI, SI, SI, SI, UC*) {}
