// FLAMDEMO: the flame scene with its hero picture.
#pragma once
#include <vgademo/types.h>

void flameDemo();
