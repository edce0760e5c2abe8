#include "host/present/layout.h"

#include <algorithm>

namespace host {

Layout layoutFor(int w, int h, int maxPrescale) {
  Layout l{{0, 0, 0, 0}, 1};
  if (w <= 0 || h <= 0) return l;
  long aw = w, ah = h;
  if (3L * w >= 4L * h) aw = (4L * h + 1) / 3;  // wider than 4:3: bars left and right
  else ah = (3L * w + 2) / 4;                   // taller: bars above and below
  aw = std::min<long>(aw, w);
  ah = std::min<long>(ah, h);
  l.area = {int((w - aw) / 2), int((h - ah) / 2), int(aw), int(ah)};
  l.prescale = std::clamp(int((ah + 199) / 200), 1, std::max(1, maxPrescale));
  return l;
}

}  // namespace host
