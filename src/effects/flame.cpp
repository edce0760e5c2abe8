// STUB: replaced by the flame field.
#include "effects/flame.h"
UC* _FlameBuff = nullptr;
SI dt[2] = {0, 0};
SI delta = 0;
void openFlame(UI) {}
void closeFlame() {}
void makeFlame(SI, SI) {}
