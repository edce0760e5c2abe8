#!/usr/bin/env bash
# The window front end as a person meets it: the real program under a virtual
# X server, looked at through screenshots and driven by key presses.
#
#   bash tests/window_test.sh BIN_DIR      (from the repository root)
#
# Checks: without a display, one line on stderr and status 1; the window
# appears at 960x720, shows the plasma in a 4:3 picture, letterboxed when
# the window is not 4:3; a key ends the plasma scene, the picture scene
# follows, then the flame scene, and a key there ends the program with
# status 0 and the window gone, whatever arguments and odd environment
# variables it was given; SIGTERM, SIGINT, SIGHUP and closing the window end
# it at once with status 0, the signals even while the X server does not
# answer, after a flood of keys and full-screen switches, and for a program
# that never touches the PC (which is told after 5 s); the title shows the
# program's hint until the first key; the Pause key stops the picture and says so in the title until
# the next key, which the demo never gets; it opens no file for writing; a
# program reads every key, the mouse and the tick, and the screenshot keys
# write the frame.
set -uo pipefail

bin=$(cd "${1:?usage: tests/window_test.sh BIN_DIR}" && pwd)
exe=$bin/vgademo
assets=$(pwd)/assets
[ -x "$exe" ] || { echo "FAIL: no program at $exe"; exit 1; }
[ -d "$assets" ] || { echo "FAIL: run from the repository root (no assets/ here)"; exit 1; }

tmp=$(mktemp -d)
xvfb=""
demo=""
cleanup() {
  [ -n "$demo" ] && kill -KILL "$demo" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# The program gets a small, fixed environment; sanitizer settings of an
# instrumented build pass through. Such a build checks for leaks at exit,
# and X11, dbus and the GL driver keep allocations until the process ends:
# theirs, not the program's (whose code the unit tests leak-check).
mkdir -p "$tmp/home"
base_env=(PATH="$PATH" HOME="$tmp/home" XDG_CACHE_HOME="$tmp/home/.cache")
asan="${ASAN_OPTIONS:-}"
grep -q __asan_init "$exe" && asan="${asan:+$asan:}detect_leaks=0"
[ -n "$asan" ] && base_env+=("ASAN_OPTIONS=$asan")
[ -n "${UBSAN_OPTIONS:-}" ] && base_env+=("UBSAN_OPTIONS=$UBSAN_OPTIONS")

# --- No display ---------------------------------------------------------------
(cd "$assets" && env -i "${base_env[@]}" "$exe" >"$tmp/out" 2>"$tmp/err")
status=$?
if [ "$status" -eq 1 ] && [ ! -s "$tmp/out" ] && [ "$(wc -l <"$tmp/err")" -eq 1 ] &&
   grep -q '^vgademo: cannot open a window: .' "$tmp/err"; then
  pass "no display: status 1 and one line: $(cat "$tmp/err")"
else
  fail "no display: status $status, stdout $(wc -c <"$tmp/out") bytes, stderr:"; cat "$tmp/err"
fi

# --- Arguments: --record and --replay; anything else is the usage and status 2 ---
for bad in "-x 13" "--keys 1,2" "--record" "--replay=" "/dev/null"; do
  # shellcheck disable=SC2086
  (cd "$assets" && env -i "${base_env[@]}" "$exe" $bad >"$tmp/out" 2>"$tmp/err")
  status=$?
  if [ "$status" -eq 2 ] && grep -q '^usage: vgademo \[--record FILE\]' "$tmp/err"; then
    pass "'$bad': status 2 and the usage"
  else
    fail "'$bad': status $status, stderr:"; cat "$tmp/err"
  fi
done
(cd "$assets" && env -i "${base_env[@]}" "$exe" --record /nonexistent-dir/r.txt >"$tmp/out" 2>"$tmp/err")
status=$?
[ "$status" -eq 2 ] && grep -q 'cannot write the record: /nonexistent-dir/r.txt' "$tmp/err" &&
  pass "a record that cannot be made: status 2 before any window" ||
  { fail "a record that cannot be made: status $status:"; cat "$tmp/err"; }

if ! command -v Xvfb >/dev/null; then
  (( failures > 0 )) && exit 1
  echo "skipped: Xvfb is not installed (only the no-display check ran)"
  exit 0
fi
for tool in xdotool import convert strace c++; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is needed (bash scripts/setup.sh --test)"; exit 1; }
done

# --- A virtual X server on a free display number --------------------------------
. scripts/xvfb.sh
start_xvfb 1600x1200 "$tmp" || { echo "FAIL: Xvfb did not start"; exit 1; }
run_env=("${base_env[@]}" DISPLAY="$DISPLAY")

# Closing a window the way a window manager's close button does: the
# WM_DELETE_WINDOW message of the ICCCM. Xvfb runs no window manager.
cat >"$tmp/wmclose.cpp" <<'EOF'
#include <X11/Xlib.h>
#include <cstdlib>
int main(int, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  Window w = Window(std::strtoul(argv[1], nullptr, 0));
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XCloseDisplay(d);
  return 0;
}
EOF
c++ -o "$tmp/wmclose" "$tmp/wmclose.cpp" -lX11 || { echo "FAIL: cannot build the window-close helper"; exit 1; }

# --- Helpers --------------------------------------------------------------------
# start [prefix...] -- [args...]: the program in assets/, in the background.
start() {
  local prefix=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do prefix+=("$1"); shift; done
  shift
  (cd "$assets" && exec "${prefix[@]}" "$exe" "$@" >"$tmp/out" 2>"$tmp/err") &
  demo=$!
}
# Running: alive and not yet a zombie waiting to be reaped.
running() {
  local state=""
  { read -r _ _ state _ <"/proc/$demo/stat"; } 2>/dev/null
  [ -n "$state" ] && [ "$state" != Z ]
}
# finish: waits for the program (at most $1 s), sets status and took_ms.
finish() {
  local t0 deadline
  t0=$(now_ms)
  deadline=$(( t0 + $1 * 1000 ))
  while running && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.02; done
  took_ms=$(( $(now_ms) - t0 ))
  if running; then
    kill -KILL "$demo"; wait "$demo" 2>/dev/null; status=timeout
  else
    wait "$demo"; status=$?
  fi
  demo=""
}
# X clients that wait on the server get a time limit: a server kept
# grabbed must fail the test, not hang it.
xdo() { timeout 20 xdotool "$@"; }
window_id() { xdo search "$@" --name '^vgademo( - .*)?$' 2>/dev/null | head -1; }
# wait_window [PROGRAM]: sets win once the window of PROGRAM (the demo by
# default; its title starts with the name) is mapped (at most 60 s). A
# window that has its name but is not yet viewable must not be
# photographed: import holds the server grabbed while it waits for the
# window, and so keeps the program from ever mapping it.
wait_window() {
  win=""
  for _ in $(seq 600); do
    if [ $# -gt 0 ]; then
      win=$(xdo search --onlyvisible --name "^$1" 2>/dev/null | head -1)
    else
      win=$(window_id --onlyvisible)
    fi
    [ -n "$win" ] && return 0
    running || return 1
    sleep 0.1
  done
  return 1
}
# shot FILE: the window's content as PNG; sets W and H, the window's size.
shot() {
  timeout 20 import -silent -window "$win" "png:$1" 2>/dev/null || return 1
  read -r W H < <(convert "$1" -format '%w %h\n' info:)
}
# The 4:3 picture area in a window of W x H, as the front end places it.
area() {
  if (( 3 * W >= 4 * H )); then AW=$(( (4 * H + 1) / 3 )); AH=$H; else AW=$W; AH=$(( (3 * W + 2) / 4 )); fi
  AX=$(( (W - AW) / 2 )); AY=$(( (H - AH) / 2 ))
}
# vga FILE: the picture area sampled back to 320x200 grey levels; prints
# the brightest level (0..255) in each region of the screen:
#   plasma (20..299 x 20..159), margins (rows 0..15 and 195..199, columns
#   0..15 and 304..319), hero (70..243 x 40..119), outside the hero (and
#   beyond the one pixel around it that the smooth scaling blends).
vga() {
  area
  convert "$1" -crop "${AW}x${AH}+${AX}+${AY}" +repage -sample '320x200!' -colorspace gray -depth 8 gray:- |
    od -An -v -tu1 | awk '
      { for (i = 1; i <= NF; i++) { x = n % 320; y = int(n / 320); v = $i; n++
          if (x >= 22 && x <= 297 && y >= 22 && y <= 157 && v > p) p = v
          if ((y <= 15 || y >= 195 || x <= 15 || x >= 304) && v > m) m = v
          if (x >= 70 && x <= 243 && y >= 40 && y <= 119 && v > h) h = v
          near = x >= 68 && x <= 245 && y >= 38 && y <= 121   # smoothed edges
          if (!near && v > o) o = v } }
      END { print p + 0, m + 0, h + 0, o + 0 }'
}
# The bounding box of everything not black in FILE (cropped to the top
# TOP rows when given): "width height left top".
bbox() {
  local crop=()
  [ -n "${2:-}" ] && crop=(-crop "${W}x${2}+0+0" +repage)
  convert "$1" "${crop[@]}" -bordercolor black -border 1 -fuzz 12% -trim -format '%w %h %X %Y' info: |
    awk '{ print $1, $2, $3 - 1, $4 - 1 }'
}
near() { local d=$(( $1 - $2 )); (( d >= -$3 && d <= $3 )); }
# wait_plasma: until the plasma is shown at full strength (at most 60 s).
wait_plasma() {
  for _ in $(seq 120); do
    running || return 1
    if shot "$tmp/s.png"; then
      read -r p m h o < <(vga "$tmp/s.png")
      if (( p > 150 && m < 8 )); then sleep 1.5; return 0; fi  # then past the fade-in
    fi
    sleep 0.5
  done
  return 1
}
# The plasma window (columns 20..299, rows 20..159) must land where the 4:3
# picture area puts it, with only black around it down to row 150.
check_plasma_geometry() {
  local what=$1 bw bh bx by top
  shot "$tmp/g.png" || { fail "$what: no screenshot"; return; }
  area
  top=$(( AY + 150 * AH / 200 ))
  read -r bw bh bx by < <(bbox "$tmp/g.png" "$top")
  local ex=$(( AX + 20 * AW / 320 )) ew=$(( 280 * AW / 320 )) ey=$(( AY + 20 * AH / 200 ))
  if near "$bx" "$ex" 4 && near "$bw" "$ew" 8 && near "$by" "$ey" 4 && near "$bh" $(( top - ey )) 4; then
    pass "$what: ${W}x${H} window, plasma at ${bx},${by} size ${bw}x$(( bh )) (4:3 area ${AW}x${AH}+${AX}+${AY})"
  else
    fail "$what: ${W}x${H} window, plasma box ${bw}x${bh}+${bx}+${by}, expected ${ew}x$(( top - ey ))+${ex}+${ey}"
    cp "$tmp/g.png" "/tmp/window_test_$$.png" && echo "  screenshot kept: /tmp/window_test_$$.png"
  fi
}

# --- The whole demo, with arguments and odd environment variables ----------------
start env -i "${run_env[@]}" LANG=xx_XX.bogus LC_ALL=tlh TERM=dumb COLUMNS=-1 TZ=Mars/Olympus \
  VGADEMO=1 VGADEMO_SCENE=3 VGADEMO_FPS=1 --
if ! wait_window; then
  fail "the window did not appear"; cat "$tmp/err"; finish 1; exit 1
fi
read -r W H < <(xdo getwindowgeometry "$win" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')
[ "$W" = 960 ] && [ "$H" = 720 ] && pass "window opens at 960x720" || fail "window opens at ${W}x${H}, not 960x720"
if wait_plasma; then
  pass "the plasma scene shows"
  check_plasma_geometry "4:3 picture"
  # Wider than 4:3: bars left and right. Taller: bars above and below.
  xdo windowmove "$win" 0 0 windowsize "$win" 1200 600; sleep 1.5
  check_plasma_geometry "letterboxed wide"
  xdo windowsize "$win" 600 800; sleep 1.5
  check_plasma_geometry "letterboxed tall"
else
  fail "the plasma never showed"
fi

# The Pause key stops the plasma (its palette turns at every frame) and
# says so in the title; the next key, here a space, plays on and is no key
# for the demo (which a space would take out of the plasma); Pause itself
# plays on as well.
pixels() { convert "$1" rgb:- | md5sum; }
xdo key --window "$win" Pause; sleep 0.5
title=$(xdo getwindowname "$win")
shot "$tmp/p1.png"; sleep 1; shot "$tmp/p2.png"
if [ "$title" = "vgademo (paused)" ] && [ "$(pixels "$tmp/p1.png")" = "$(pixels "$tmp/p2.png")" ]; then
  pass "Pause: the picture stands still and the title says '$title'"
else
  fail "Pause: title '$title', picture $( [ "$(pixels "$tmp/p1.png")" = "$(pixels "$tmp/p2.png")" ] && echo still || echo moving)"
fi
xdo key --window "$win" space; sleep 2
title=$(xdo getwindowname "$win")
shot "$tmp/p3.png"
read -r p m h o < <(vga "$tmp/p3.png")
if [ "$title" = vgademo ] && [ "$(pixels "$tmp/p2.png")" != "$(pixels "$tmp/p3.png")" ] && (( p > 150 && m < 8 )); then
  pass "a key after Pause plays on, and the demo never got it: the plasma goes on"
else
  fail "a key after Pause: title '$title', plasma level $p, margins $m"
fi
xdo key --window "$win" Pause; sleep 0.5
title=$(xdo getwindowname "$win")
xdo key --window "$win" Pause; sleep 0.5
[ "$title" = "vgademo (paused)" ] && [ "$(xdo getwindowname "$win")" = vgademo ] &&
  pass "Pause, then Pause again, plays on" || fail "Pause twice: title '$title', then '$(xdo getwindowname "$win")'"

xdo key --window "$win" space
# The picture scene fills the whole screen, margins included. The window
# stays 600x800: the bars above and below must stay black.
seen=""
for _ in $(seq 240); do
  running || break
  if shot "$tmp/s.png"; then
    read -r p m h o < <(vga "$tmp/s.png")
    if (( m > 20 )); then seen=1; break; fi
  fi
  sleep 0.25
done
if [ -n "$seen" ]; then
  pass "a key ends the plasma scene; the picture scene shows"
  read -r bw bh bx by < <(bbox "$tmp/s.png"); area
  (( by >= AY - 1 && by + bh <= AY + AH + 1 && bx >= AX - 1 && bx + bw <= AX + AW + 1 )) &&
    pass "the picture stays within its 4:3 area ${AW}x${AH}+${AX}+${AY}" ||
    fail "content ${bw}x${bh}+${bx}+${by} outside the 4:3 area ${AW}x${AH}+${AX}+${AY}"
else
  fail "no picture scene after the key"
fi

# The flame scene: the hero picture with its fire, and black everywhere
# else, on three screenshots in a row (the picture scene's fade-out could
# pass for it once).
flame=0
for _ in $(seq 400); do
  running || break
  if shot "$tmp/s.png"; then
    read -r p m h o < <(vga "$tmp/s.png")
    if (( h > 40 && o < 8 )); then flame=$((flame + 1)); else flame=0; fi
    (( flame >= 3 )) && break
  fi
  sleep 0.25
done
if (( flame >= 3 )); then
  pass "the flame scene shows"
  xdo key --window "$win" Return
  finish 30
  [ "$status" = 0 ] && pass "a key ends the flame scene and the program, status 0" ||
    fail "after the last key: status $status"
  [ -z "$(window_id)" ] && pass "the window is gone" || fail "the window is still there"
  [ ! -s "$tmp/out" ] && [ ! -s "$tmp/err" ] && pass "nothing printed" ||
    { fail "the program printed:"; cat "$tmp/out" "$tmp/err"; }
else
  fail "no flame scene"
  finish 1
fi

# --- Stopped from outside: at once, status 0 --------------------------------------
for sig in TERM INT HUP; do
  start env -i "${run_env[@]}" --
  if wait_window && wait_plasma; then
    kill -"$sig" "$demo"
    finish 5
    if [ "$status" = 0 ] && (( took_ms <= 1000 )); then
      pass "SIG$sig during the plasma scene: status 0 after ${took_ms} ms"
    else
      fail "SIG$sig during the plasma scene: status $status after ${took_ms} ms"
    fi
    [ -z "$(window_id)" ] || fail "SIG$sig: the window is still there"
    [ ! -s "$tmp/err" ] || { fail "SIG$sig: the program printed:"; cat "$tmp/err"; }
  else
    fail "SIG$sig: no window with the plasma"; finish 1
  fi
done

# --- Stopped while the X server does not answer: still within a bound ------------
# The server is stopped (SIGSTOP) with the program drawing into it; the
# program must see the signal and leave without waiting on the server. The
# trap and the SIGCONT below leave no server stopped, whatever happens.
trap 'kill -CONT "$xvfb" 2>/dev/null; cleanup' EXIT
for sig in TERM INT HUP; do
  start env -i "${run_env[@]}" --
  if wait_window && wait_plasma; then
    kill -STOP "$xvfb"
    sleep 0.5  # the program is now waiting for the server
    kill -"$sig" "$demo"
    finish 5
    kill -CONT "$xvfb"
    if [ "$status" = 0 ] && (( took_ms <= 3000 )); then
      pass "SIG$sig with the X server stopped: status 0 after ${took_ms} ms"
    else
      fail "SIG$sig with the X server stopped: status $status after ${took_ms} ms"
    fi
  else
    fail "stalled server, SIG$sig: no window with the plasma"; finish 1
  fi
done

# --- Recorded and replayed --------------------------------------------------------
# A session driven by xdotool's keys and pointer, recorded with --record and
# ended by SIGTERM (whose path ends with _Exit: the record is written
# before) or by closing the window; the capture tool replays each record
# with every frame's CRCs equal to what the window showed.
for how in TERM close; do
  start env -i "${run_env[@]}" -- --record "$tmp/rec-$how.txt"
  if wait_window && wait_plasma; then
    xdo mousemove --window "$win" 100 100; sleep 0.3
    xdo key --window "$win" space; sleep 0.5
    xdo mousemove --window "$win" 300 200 click 1; sleep 0.3
    xdo key --window "$win" a Up; sleep 0.5
    if [ "$how" = TERM ]; then kill -TERM "$demo"; else timeout 20 "$tmp/wmclose" "$win"; fi
    finish 10
    [ "$status" = 0 ] || fail "recorded session ($how): status $status"
    checks=$(grep -c ' check ' "$tmp/rec-$how.txt" 2>/dev/null || echo 0)
    # A key the window enters as a character is recorded as a press of its
    # key; one it passes as make and break codes as a down and an up.
    if (( checks > 50 )) && grep -Eq ' (press|down) Space$' "$tmp/rec-$how.txt"; then
      pass "recorded session ($how): $checks frames and the keys in the record"
    else
      fail "recorded session ($how): $checks check lines"; head -5 "$tmp/rec-$how.txt"
    fi
    grep -q ' move ' "$tmp/rec-$how.txt" && grep -q ' buttons left$' "$tmp/rec-$how.txt" &&
      grep -q ' down Up$' "$tmp/rec-$how.txt" &&
      pass "recorded session ($how): the pointer, its button and the arrow in the record" ||
      fail "recorded session ($how): no pointer, button or arrow in the record"
    ls -A "$tmp" | grep -q '^\.part-' && fail "recorded session ($how): a temporary file stays"
    (cd "$assets" && "$bin/vgademo-capture" --input "$tmp/rec-$how.txt" >"$tmp/out" 2>"$tmp/err")
    status=$?
    if [ "$status" = 0 ] && grep -q "the replay matched all $checks frames it checks" "$tmp/err"; then
      pass "the capture replays the window's record ($how) with every frame's CRCs"
    else
      fail "replay of the window's record ($how): status $status:"; cat "$tmp/err"
    fi
  else
    fail "recorded session ($how): no window with the plasma"; finish 1
  fi
done

# Played back at real speed: the record's space ends the plasma with no key
# typed, and the picture scene shows.
start env -i "${run_env[@]}" -- --replay "$tmp/rec-TERM.txt"
if wait_window; then
  seen=""
  for _ in $(seq 120); do
    running || break
    if shot "$tmp/s.png"; then
      read -r p m h o < <(vga "$tmp/s.png")
      if (( m > 20 )); then seen=1; break; fi
    fi
    sleep 0.25
  done
  [ -n "$seen" ] && pass "--replay: the record's key ends the plasma; the picture scene shows" ||
    fail "--replay: no picture scene"
  kill -TERM "$demo" 2>/dev/null
  finish 10
else
  fail "--replay: no window"; finish 1
fi

# --- Closing the window, traced: no file opened for writing -----------------------
start strace -f -qq -e trace=open,openat,openat2,creat -o "$tmp/trace" env -i "${run_env[@]}" --
if wait_window && wait_plasma; then
  timeout 20 "$tmp/wmclose" "$win"
  finish 10
  [ "$status" = 0 ] && pass "closing the window ends the program, status 0 after ${took_ms} ms" ||
    fail "closing the window: status $status after ${took_ms} ms"
  # What may be opened for writing: devices, /proc and /sys, and the GL
  # driver's compiled-shader cache (Mesa keeps it per user; it is the
  # driver's, not the program's).
  writes=$(grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(' "$tmp/trace" | grep -v '= -1 ' |
    grep -v -E '"/(dev|proc|sys)/' | grep -v -F "\"$tmp/home/.cache/mesa_shader_cache" || true)
  [ -z "$writes" ] && pass "no file opened for writing" || { fail "files opened for writing:"; echo "$writes"; }
  grep -q 'openat' "$tmp/trace" || fail "the trace holds no openat at all"
else
  fail "traced run: no window with the plasma"; finish 1
fi

# --- A key flood with full-screen switches: SIGTERM still ends it at once ---------
# 10,000 keys from {a, space, Left, Alt+Enter} as fast as xdotool sends them;
# the window takes at most a bounded number of events a frame and switches
# full screen at most once a frame, and the watchdog acts on the signal.
python3 -c "
import random
random.seed(26)
print(' '.join(random.choice(['a', 'space', 'Left', 'alt+Return']) for _ in range(10000)))" >"$tmp/flood"
start env -i "${run_env[@]}" --
if wait_window && wait_plasma; then
  xdo windowfocus "$win" 2>/dev/null
  timeout 120 xdotool key --window "$win" --delay 0 $(cat "$tmp/flood") 2>/dev/null
  kill -TERM "$demo"
  finish 5
  if [ "$status" = 0 ] && (( took_ms <= 1000 )); then
    pass "SIGTERM after a flood of 10,000 keys with Alt+Enter: status 0 after ${took_ms} ms"
  else
    fail "SIGTERM after a key flood: status $status after ${took_ms} ms"
  fi
else
  fail "key flood: no window with the plasma"; finish 1
fi

# --- A program that never touches the PC: said, and still stopped ------------------
# bin/stuck shows ten frames and then writes video memory for ever; the
# runner's watchdog says so after 5 s, and takes the close button and the
# signals though the program never comes back to the PC.
if [ -x "$bin/stuck" ]; then
  stuck_start() {
    (cd "$tmp" && exec env -i "${run_env[@]}" "$bin/stuck" >"$tmp/out" 2>"$tmp/err") &
    demo=$!
    wait_window stuck
  }
  stuck_start
  title=$(xdo getwindowname "$win" 2>/dev/null)
  [ "$title" = "stuck - Nothing moves it on: it is stuck." ] && pass "the title shows the program's hint: '$title'" ||
    fail "the stuck program's title: '$title'"
  sleep 5.5
  grep -qx 'stuck: ran 5 s without a port access, a retrace wait or a key poll' "$tmp/err" &&
    pass "the stall is told in one line: $(cat "$tmp/err")" || { fail "no stall line; stderr:"; cat "$tmp/err"; }
  timeout 20 "$tmp/wmclose" "$win"
  finish 5
  [ "$status" = 0 ] && (( took_ms <= 1000 )) && pass "a stuck program's window closes: status 0 after ${took_ms} ms" ||
    fail "closing a stuck program's window: status $status after ${took_ms} ms"
  for sig in TERM INT HUP; do
    stuck_start
    sleep 0.5
    kill -"$sig" "$demo"
    finish 5
    [ "$status" = 0 ] && (( took_ms <= 1000 )) && pass "SIG$sig ends a stuck program: status 0 after ${took_ms} ms" ||
      fail "SIG$sig to a stuck program: status $status after ${took_ms} ms"
  done
else
  fail "no stuck program at $bin/stuck"
fi

# --- A program reads the whole keyboard, the mouse and the tick ------------------
# bin/keyprobe prints on stderr what it reads: real key events (XTEST) give
# Up as 0 then 72, Ctrl+C as 3 (no stop: a key for the program), Shift+F1 as
# 0 then 84, Alt+X as 0 then 45, a held Left and its release; the pointer
# over the 4:3 picture is the mouse in its pixels (mode 13h's x doubled);
# Print Screen and F12 write a screenshot and reach the PC at no level,
# nor does Alt+Enter's Enter; Esc ends it.
if [ -x "$bin/keyprobe" ]; then
  mkdir -p "$tmp/probe"
  (cd "$tmp/probe" && exec env -i "${run_env[@]}" "$bin/keyprobe" >"$tmp/out" 2>"$tmp/err") &
  demo=$!
  wait_window keyprobe
  if [ -n "$win" ]; then
    sleep 1
    xdo windowfocus --sync "$win" 2>/dev/null
    xdo key --delay 120 Up ctrl+c shift+F1 alt+x
    xdo keydown Left; sleep 0.6; xdo keyup Left
    xdo mousemove --window "$win" 300 150; sleep 0.3
    xdo mousedown 1; sleep 0.3; xdo mouseup 1; sleep 0.3  # held across frames
    # Alt+Enter last: the full screen moves the picture under the pointer.
    xdo key --delay 120 Print F12 alt+Return; sleep 1.2
    running && pass "Ctrl+C is a key for the program, not a stop" || fail "Ctrl+C stopped keyprobe"
    xdo key Escape
    finish 10
    got=$(printf '\n%s\n' "$(cat "$tmp/err")")
    # in_order LINE...: the lines of stderr in this order (others between).
    in_order() {
      printf '%s\n' "$got" | awk -v want="$(printf '%s\n' "$@")" '
        BEGIN { n = split(want, w, "\n"); i = 1 }
        i <= n && $0 == w[i] { i++ }
        END { exit !(i > n) }'
    }
    [ "$status" = 0 ] && pass "keyprobe ends on Esc with status 0" || fail "keyprobe: status $status"
    in_order "getch 0" "getch 72" "getch 3" "getch 0" "getch 84" "getch 0" "getch 45" &&
      pass "Up, Ctrl+C, Shift+F1, Alt+X read as 0 72, 3, 0 84, 0 45" || fail "keys in the window; stderr:$got"
    in_order "down E04B" "up E04B" && pass "a held Left and its release" || fail "held Left; stderr:$got"
    in_order "mouse 200 41 0" "mouse 200 41 1" "mouse 200 41 0" &&
      pass "the pointer and the left button are the mouse in picture pixels" || fail "mouse; stderr:$got"
    in_order "tick 0" "tick 18" && pass "the tick runs" || fail "tick; stderr:$got"
    if ! grep -Eq '^(down|up) (58|E037|1C)$' "$tmp/err" && ! in_order "getch 13"; then
      pass "Print Screen, F12 and Alt+Enter's Enter reached the PC at no level"
    else
      fail "a reserved key reached the program; stderr:$got"
    fi
    shots=$(grep -c '^keyprobe: screenshot keyprobe-[0-9]*\(-[0-9]*\)\?\.png$' "$tmp/err")
    files=$(ls "$tmp/probe" | grep -c '^keyprobe-[0-9].*\.png$')
    ihdr=$(for f in "$tmp/probe"/keyprobe-*.png; do od -An -tx1 -j 16 -N 10 "$f" | tr -d ' \n'; echo; done | sort -u)
    if [ "$shots" = 2 ] && [ "$files" = 2 ] && [ "$ihdr" = "00000140000000c80803" ]; then
      pass "Print Screen and F12 each wrote a 320x200 indexed PNG and said so"
    else
      fail "screenshots: $shots lines, $files files, IHDR $ihdr; stderr:$got"
    fi
  else
    fail "no keyprobe window"; finish 1
  fi
else
  fail "no keyprobe program at $bin/keyprobe"
fi

# --- The GIF key: the last seconds replayed from the session's record ----------
# Shift+F12 in a keyprobe session recorded with --record: the GIF it saves
# (rendered by keyprobe-capture from the record so far) is byte for byte the
# capture tool's GIF of the same frames from the whole record, and F12
# reaches the PC at no level.
if [ -x "$bin/keyprobe" ] && [ -x "$bin/keyprobe-capture" ]; then
  mkdir -p "$tmp/gif"
  (cd "$tmp/gif" && exec env -i "${run_env[@]}" "$bin/keyprobe" --record "$tmp/gif-rec.txt" --gif-seconds 2 \
     >"$tmp/out" 2>"$tmp/err") &
  demo=$!
  wait_window keyprobe
  if [ -n "$win" ]; then
    sleep 1
    xdo windowfocus --sync "$win" 2>/dev/null
    xdo key --delay 120 Up x; sleep 2.5
    xdo key shift+F12
    line=""
    for _ in $(seq 300); do  # at most 30 s for the save
      line=$(grep '^keyprobe: \(no \)\?GIF' "$tmp/err" | head -1)
      [ -n "$line" ] && break
      sleep 0.1
    done
    xdo key Escape
    finish 10
    if [[ "$line" =~ ^keyprobe:\ GIF\ (keyprobe-[0-9]+\.gif)\ \(frames\ ([0-9]+)-([0-9]+)\)$ ]]; then
      file=${BASH_REMATCH[1]} first=${BASH_REMATCH[2]} last=${BASH_REMATCH[3]}
      (( last - first + 1 == 140 )) && pass "--gif-seconds 2: the GIF key saved frames $first-$last" ||
        fail "the GIF key's frames: $first-$last"
      "$bin/keyprobe-capture" --input "$tmp/gif-rec.txt" --frames "$first:$last" --gif "$tmp/gif-capture.gif" \
        >/dev/null 2>"$tmp/cerr" || { fail "capture of the session's record:"; cat "$tmp/cerr"; }
      cmp -s "$tmp/gif/$file" "$tmp/gif-capture.gif" &&
        pass "the GIF key's file equals keyprobe-capture's GIF of frames $first:$last, byte for byte" ||
        fail "the GIF key's file differs from the capture's ($(wc -c <"$tmp/gif/$file") and $(wc -c <"$tmp/gif-capture.gif") bytes)"
      ls /tmp | grep -q "^keyprobe-record-" && fail "the GIF key's temporary record stays in /tmp"
    else
      fail "the GIF key: no line saying the GIF; stderr:"; cat "$tmp/err"
    fi
    grep -Eq '^(down|up) 58$' "$tmp/err" && fail "Shift+F12's F12 reached the program"
  else
    fail "no keyprobe window for the GIF key"; finish 1
  fi
fi

# --- Another program's window and words are its own -----------------------------
if [ -x "$bin/hello" ]; then
  env -i "${base_env[@]}" "$bin/hello" >"$tmp/out" 2>"$tmp/err"
  grep -q '^hello: cannot open a window: .' "$tmp/err" && pass "hello without a display names itself" ||
    { fail "hello without a display:"; cat "$tmp/err"; }
  (cd "$tmp" && exec env -i "${run_env[@]}" "$bin/hello" >"$tmp/out" 2>"$tmp/err") &
  demo=$!
  hello_win=""
  for _ in $(seq 600); do
    hello_win=$(xdo search --onlyvisible --name '^hello$' 2>/dev/null | head -1)
    [ -n "$hello_win" ] && break
    running || break
    sleep 0.1
  done
  [ -n "$hello_win" ] && pass "hello's window is titled hello" || fail "no window titled hello"
  kill -TERM "$demo" 2>/dev/null
  finish 10
fi

if (( failures > 0 )); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all window checks passed"
