// STUB: replaced by the picture scene.
#include "scenes/tembreldemo.h"
void Tembrel() {}
