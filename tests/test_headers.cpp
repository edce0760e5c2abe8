// Every header of the system in one file, and the names ordinary code uses
// next to them: std::begin/std::end found unqualified by argument, and
// `first`, `middle`, `end` as names of the program's own.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include <vgademo/types.h>
#include <vgademo/drawplas.h>
#include <vgademo/flame.h>
#include "effects/flame_internal.h"
#include <vgademo/rotplas.h>
#include <vgademo/tembrel.h>
#include <vgademo/wave.h>
#include "effects/wave_internal.h"
#include <vgademo/glib.h>
#include "gfx/glib_internal.h"
#include <vgademo/public.h>
#include <vgademo/palette.h>
#include "palette/palette_internal.h"
#include "pc/bios.h"
#include "pc/crt.h"
#include "pc/dac.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/front_end.h"
#include "pc/port61.h"
#include "pcx/pcx.h"
#include "scenes/flamdemo.h"
#include "scenes/flamdemo_internal.h"
#include "scenes/plasdemo.h"
#include "scenes/plasdemo_internal.h"
#include "scenes/tembreldemo.h"
#include "shell/null.h"
#include "text/glyph_rows.h"
#include <vgademo/hanout.h>
#include "text/hanout_internal.h"
#include <vgademo/johab.h>

// Names of this file's own at namespace scope: they link beside the system's.
int first = 1;
int middle = 2;

namespace {

TEST(Headers, LeaveOrdinaryNamesToOrdinaryCode) {
  std::vector<int> v{first, middle, 3};
  EXPECT_EQ(end(v) - begin(v), 3);
  EXPECT_EQ(std::end(v) - std::begin(v), 3);
  using std::end;
  int a[4] = {};
  EXPECT_EQ(end(a) - std::begin(a), 4);
  std::pair<int, int> p{first, middle};
  EXPECT_EQ(p.first + p.second, 3);
}

}  // namespace
