// PCX: 256-colour 320 x 200 pictures and their palettes.
#pragma once
#include <cstddef>

#include "common/types.h"

char LoadPcxToBuffer(char* fn, UC* buffer, UC* pal);
