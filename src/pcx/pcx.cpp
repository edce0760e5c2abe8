// STUB: replaced by the picture loader.
#include "pcx/pcx.h"
char LoadPcxToBuffer(char*, UC*, UC*) { return -1; }
