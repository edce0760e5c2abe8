// STUB: replaced by the reveals.
#include "effects/tembrel.h"
void tembrel(UC*, SI) {}
void ReDrawDotLine(SI, SI, char*) {}
void tembrel2(char*, char*, SI, SC) {}
