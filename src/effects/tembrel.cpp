// TEMBREL: two ways of bringing a picture onto the screen pixel by pixel,
// straight into video memory, paced only by the refresh-toggle delay.
#include <vgademo/tembrel.h>

#include <vgademo/glib.h>
#include <vgademo/public.h>
#include <vgademo/pc.h>

// Falling drops: every pick of a column draws that column's next pixel. A
// column's state is the row it draws next, 200 once it is full and 319 once
// it has been counted complete. The reveal stops when 319 columns are
// counted, so the last one may still lack its lowest rows.
void tembrel(UC* pic, SI dly) {
  SI _YLoc[320] = {};
  SI complete = 0;
  BOOL quit = False;
  while (quit != True) {
    Delay(UI(dly));
    SI x = SI(pc::rand() % 320);
    if (_YLoc[x] == 319) {
      // counted already
    } else if (_YLoc[x] >= 200) {
      ++complete;
      _YLoc[x] = 319;
    } else {
      SI r = _YLoc[x];
      _dPutPixel(x, r, pic[x + 320 * r]);
      ++_YLoc[x];
    }
    if (complete >= 319) quit = True;
  }
}

// Rows 199 up to y of column x, bottom row first. Offsets are linear, so a
// column outside 0..319 or a negative y still names screen bytes; a row whose
// byte lies outside the picture has nothing to copy and is skipped (the
// screen would drop it anyway).
void ReDrawDotLine(SI x, SI y, char* buf) {
  for (long r = 199; r >= y; --r) {
    long off = x + 320L * r;
    if (off < 0) break;
    if (off < kScreenBytes) _dPutPixel(x, SI(r), UC(buf[off]));
  }
}

// Vertical strokes: each non-zero pixel of buf1 runs down its column to row
// 198, and where buf1 turns 0 below a non-zero pixel the column is restored
// from buf2. The bottom-up pass takes the stroke colour from buf2 and does
// not visit pixel 0. Outside the picture, above row 0 and below row 199,
// buf1 counts as 0.
void tembrel2(char* buf1, char* buf2, SI dly, SC direc) {
  if (direc == 1) {
    for (UI i = 0; i < kScreenBytes; ++i) {
      SI x = SI(i % 320), y = SI(i / 320);
      if (buf1[i] != 0)
        _dDrawVLine(x, y, SI(199 - y), UC(buf1[i]));
      else if (y > 0 && buf1[i - 320] != 0)
        ReDrawDotLine(x, y, buf2);
      Delay(UI(dly));
    }
  } else {
    for (UI i = 63999; i >= 1; --i) {
      SI x = SI(i % 320), y = SI(i / 320);
      if (buf1[i] != 0)
        _dDrawVLine(x, y, SI(199 - y), UC(buf2[i]));
      else if (y < 199 && buf1[i + 320] != 0)
        ReDrawDotLine(x, y, buf2);
      Delay(UI(dly));
    }
  }
}
