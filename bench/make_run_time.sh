#!/usr/bin/env bash
# Wall time of `make run` from where it is started to the demo's window on
# screen, under a private virtual X server, and the lines make printed by then.
#
#   bash bench/make_run_time.sh [REPO] [CPUS]      e.g. a fresh clone and 0,1
#
# CPUS, when given, pins make and everything it starts to those cores
# (taskset -c), and JOBS is set to their count. The window's appearing
# (xdotool search --sync) is taken as the first frame; the program is then
# ended. Not a test: the figure varies with the machine's load.
set -uo pipefail
repo=$(cd "${1:-.}" && pwd) || exit 1
cpus=${2:-}
for tool in Xvfb xdotool taskset; do
  command -v "$tool" > /dev/null || { echo "$tool is needed: bash scripts/setup.sh --bench"; exit 1; }
done
tmp=$(mktemp -d)
xvfb="" make_pid=""
cleanup() {
  [ -n "$make_pid" ] && kill -TERM -- "-$make_pid" 2> /dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null && wait "$xvfb" 2> /dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

. "$(dirname "$0")/../scripts/xvfb.sh"
start_xvfb 1280x1024 "$tmp" || exit 1

pin=() jobs=()
if [ -n "$cpus" ]; then
  pin=(taskset -c "$cpus")
  jobs=(JOBS="$("${pin[@]}" nproc)")
fi
echo "load before: $(uptime)"
start=$(date +%s%N)
(cd "$repo" && exec setsid "${pin[@]}" make run "${jobs[@]}") > "$tmp/out" 2>&1 < /dev/null &
make_pid=$!
# At most 15 minutes for the build and the window.
if timeout 900 xdotool search --sync --name '^vgademo( - .*)?$' > /dev/null 2>&1; then
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "to the first frame: %.1f s\n", ns / 1e9 }'
else
  echo "no window within 900 s; make printed:"; tail -20 "$tmp/out"; exit 1
fi
echo "lines printed: $(wc -l < "$tmp/out")"
echo "load after: $(uptime)"
