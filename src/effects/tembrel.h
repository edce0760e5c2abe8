// TEMBREL: the falling-drop reveal and the vertical-stroke overlay.
#pragma once
#include "common/types.h"

void tembrel(UC* pic, SI dly);
void ReDrawDotLine(SI x, SI y, char* buf);
void tembrel2(char* buf1, char* buf2, SI dly, SC direc);
