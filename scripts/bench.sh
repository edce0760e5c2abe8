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
  # The X server picks a free display and writes its number to fd 3.
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$displayfile" > /dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    grep -q '[0-9]' "$displayfile" && break
    kill -0 "$xvfb_pid" 2> /dev/null || break
    sleep 0.1
  done
  if grep -q '[0-9]' "$displayfile"; then
    export DISPLAY=":$(tr -dc 0-9 < "$displayfile")"
  else
    echo "bench.sh: the virtual X server did not start; the window's benchmarks will fail" >&2
  fi
  rm -f "$displayfile"
fi
[ -x "$bin/bench_startup" ] || echo "bench.sh: no bench_startup (it needs libxdamage-dev: scripts/setup.sh --bench)" >&2
cd assets || exit 1
failed=()
for b in "$bin"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  # Debian's libbenchmark is built without NDEBUG and says so on every run; the timed code is ours, built Release.
  "$b" 2>&1 | grep -v '^\*\*\*WARNING\*\*\* Library was built as DEBUG'
  [ "${PIPESTATUS[0]}" -eq 0 ] || failed+=("$(basename "$b")")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench.sh: failed: ${failed[*]}" >&2
  exit 1
fi
