#!/usr/bin/env bash
# Runs every benchmark in BIN (default build/release/bin) from assets/, where
# the pictures are, so that the picture scene and the PNG benchmark see the
# run's real frames. Without a DISPLAY the benchmarks that open a window get
# a private virtual X server. A benchmark that fails does not stop the
# others; the script then ends with status 1 and names it.
#
# With --summary LOG first, everything goes into LOG and only the figures
# are printed: each benchmark's name, its time and its counters (make bench).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
if [ "${1:-}" = "--summary" ]; then
  log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  echo "Running the benchmarks (log: $log)"
  bash scripts/bench.sh "$@" > "$log" 2>&1
  rc=$?
  # Google Benchmark's rows: name, time, unit, CPU, unit, iterations, counters.
  printf "%-52s %12s %12s %s\n" benchmark time CPU counters
  awk '/^BM_/ { line = sprintf("%-52s %8s %-3s %8s %-3s", $1, $2, $3, $4, $5)
                for (i = 7; i <= NF; i++) line = line " " $i
                print line }' "$log"
  if [ "$rc" -ne 0 ]; then
    grep -E '^bench\.sh: ' "$log"
    echo "Full log: $log"
  fi
  exit "$rc"
fi
bin=$(cd "${1:-build/release/bin}" && pwd) || exit 1
xvfb= xvfb_dir=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  [ -n "$xvfb_dir" ] && rm -rf "$xvfb_dir"
  true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
  . scripts/xvfb.sh
  xvfb_dir=$(mktemp -d)
  start_xvfb 1280x1024 "$xvfb_dir" ||
    echo "bench.sh: the virtual X server did not start; the window's benchmarks will fail" >&2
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
