#!/usr/bin/env bash
# Rewrites tests/golden/default_run.tsv from a capture of the default run.
# Run it after a change that is meant to alter what the demo shows, then
# review the diff before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/release/bin}" && pwd)
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
(cd assets && "$bin/vgademo-capture" --trace "$trace" > /dev/null)
frames=$(($(wc -l < "$trace") - 1))
{
  printf 'frames\t%s\n' "$frames"
  # The header, every 100th frame, the frames keys entered at, the last frame.
  awk -F'\t' -v last="$frames" 'NR == 1 || ($1 % 100 == 0) || $6 > 0 || $1 == last - 1' "$trace"
} > tests/golden/default_run.tsv
echo "tests/golden/default_run.tsv: $frames frames"
