#!/usr/bin/env bash
# Host CPU of vgademo and of the X server over the whole default run, under a
# virtual X server (Xvfb), for three windows:
#   960x720     the window's first size
#   320x240     the window resized by xdotool as soon as it is mapped (the
#               program reads no setting of its own; its first frames are
#               drawn at 960x720)
#   fullscreen  Alt+Enter sent by xdotool as soon as it is mapped, on a
#               3840x2160 X screen with a small window manager (jwm), which
#               is what grants a window the whole screen
# The capture tool's default keys are sent with xdotool at the host times of
# frames 700 and 2600: a key for frame n enters the buffer at the hand-over of
# frame n-1, which comes (412 + 449 (n-1)) CRT lines after the window opens.
#
#   bash bench/window_cpu.sh [BIN_DIR] [RUNS] [WINDOWS]   (from the repository root)
#
# WINDOWS: some of "960x720 320x240 fullscreen" (default: all three).
#
# CPU is user+sys from /proc/PID/stat: the program's as it is reaped (the
# children's time of a shell that runs nothing else), the X server's over
# the same span; % is of one core over the program's wall time.
# Each X server takes a free display of its own choosing. Not a test:
# figures vary with the load.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/release/bin}" && pwd)
runs=${2:-1}
windows=${3:-960x720 320x240 fullscreen}
exe=$bin/vgademo
[ -x "$exe" ] || { echo "no program at $exe (make build)"; exit 1; }
for tool in Xvfb xdotool xdpyinfo jwm; do
  command -v "$tool" > /dev/null || { echo "$tool is needed: bash scripts/setup.sh --bench"; exit 1; }
done

tmp=$(mktemp -d)
xvfb=""
demo=""
wm=""
cleanup() {
  [ -n "$demo" ] && kill -KILL $(pgrep -P "$demo") "$demo" 2> /dev/null
  [ -n "$wm" ] && kill "$wm" 2> /dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null && wait "$xvfb" 2> /dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

hz=$(getconf CLK_TCK)
now_ns() { date +%s%N; }
# User+sys clock ticks of a process; with "children", of its reaped children.
cpu_ticks() { awk -v f="${2:-}" '{ print f == "children" ? $16 + $17 : $14 + $15 }' "/proc/$1/stat" 2> /dev/null; }
# Host seconds from the window's opening to the hand-over of frame n-1.
key_at() { awk -v n="$1" 'BEGIN { printf "%.6f", (412 + 449 * (n - 1)) * 32000 / 1007 / 1e6 }'; }

# The X server picks a free display itself and writes its number to fd 3.
. scripts/xvfb.sh
start_x() {  # screen size
  start_xvfb "$1" "$tmp" || exit 1
}
start_wm() {
  mkdir -p "$tmp/home"
  echo '<?xml version="1.0"?><JWM></JWM>' > "$tmp/home/.jwmrc"
  HOME=$tmp/home jwm > /dev/null 2>&1 &
  wm=$!
  sleep 0.5
}
stop_x() {
  [ -n "$wm" ] && kill "$wm" 2> /dev/null && wait "$wm" 2> /dev/null
  wm=""
  kill "$xvfb" 2> /dev/null; wait "$xvfb" 2> /dev/null; xvfb=""
}

# sleep_until T: until the host's clock (ns) reaches T.
sleep_until() {
  local left
  left=$(awk -v t="$1" -v n="$(now_ns)" 'BEGIN { d = (t - n) / 1e9; print (d > 0 ? d : 0) }')
  sleep "$left"
}

one_run() {  # name screen
  local name=$1 t0 t_map win x0 c_end x_end t_end
  start_x "$2"
  [ "$name" = fullscreen ] && start_wm
  t0=$(now_ns)
  # A shell whose only child is the program notes its CPU once it is reaped.
  (cd assets && "$exe" > /dev/null 2>&1; cpu_ticks "$BASHPID" children > "$tmp/cpu") &
  demo=$!
  x0=$(cpu_ticks "$xvfb")
  win=""
  for _ in $(seq 1000); do
    win=$(xdotool search --onlyvisible --name '^vgademo( - .*)?$' 2> /dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.005
  done
  t_map=$(now_ns)
  [ -n "$win" ] || { echo "$name: the window did not appear"; kill $(pgrep -P "$demo") "$demo"; wait "$demo"; demo=""; stop_x; return 1; }
  case $name in
    320x240) xdotool windowsize "$win" 320 240 ;;
    fullscreen) xdotool key --window "$win" alt+Return ;;
  esac
  sleep 1
  geometry=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ { print $2 }')
  for n in 700 2600; do
    sleep_until "$(awk -v m="$t_map" -v s="$(key_at "$n")" 'BEGIN { printf "%.0f", m + s * 1e9 }')"
    xdotool key --window "$win" space
  done
  wait "$demo"
  t_end=$(now_ns)
  x_end=$(cpu_ticks "$xvfb")
  c_end=$(cat "$tmp/cpu")
  demo=""
  stop_x
  awk -v name="$name" -v g="$geometry" -v wall="$(( (t_end - t0) / 1000000 ))" -v c="$c_end" -v x="$((x_end - x0))" -v hz="$hz" '
    BEGIN { w = wall / 1000; p = c / hz; s = x / hz
            printf "%-10s %-10s %7.2f s  program %5.2f s %5.2f%%  X server %5.2f s %5.2f%%  both %5.2f%%\n",
                   name, g, w, p, 100 * p / w, s, 100 * s / w, 100 * (p + s) / w }'
}

for _ in $(seq "$runs"); do
  for w in $windows; do
    case $w in
      fullscreen) one_run fullscreen 3840x2160 ;;
      *) one_run "$w" 1280x1024 ;;
    esac
  done
done
