#!/usr/bin/env bash
# Runs every benchmark in BIN (default build/release/bin) from assets/, where
# the pictures are, so that the picture scene and the PNG benchmark see the
# run's real frames. Without a DISPLAY the benchmarks that open a window get
# a private virtual X server. A benchmark that fails does not stop the
# others; the script then ends with status 1 and names it.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
bin=$(cd "${1:-build/release/bin}" && pwd) || exit 1
xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  up=
  for _ in $(seq 50); do xdpyinfo -display "$display" > /dev/null 2>&1 && up=1 && break; sleep 0.1; done
  [ -n "$up" ] || echo "bench.sh: the virtual X server on $display did not answer; bench_startup will fail" >&2
fi
[ -x "$bin/bench_startup" ] || echo "bench.sh: no bench_startup (it needs libxdamage-dev: scripts/setup.sh --bench)" >&2
cd assets || exit 1
failed=()
for b in "$bin"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || failed+=("$(basename "$b")")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench.sh: failed: ${failed[*]}" >&2
  exit 1
fi
