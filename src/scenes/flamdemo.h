// FLAMDEMO: the flame scene with its hero picture.
#pragma once
#include "common/types.h"

void flameDemo();
