#!/usr/bin/env bash
# Rewrites the pinned run from a capture of the default run:
#   tests/golden/default_run.tsv   the trace, every frame (`--trace` as is)
#   tests/golden/default_run/      PNGs of the checkpoint frames (`--png`):
#                                  every 100th frame, each frame whose number
#                                  of DAC writes differs from the frame before
#                                  (a scene, a fade or a palette turn starts or
#                                  ends), each frame a key enters at, the last
# Run it after a change that is meant to alter what the demo shows, then
# review the diff (and look at the pictures) before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/release/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd assets && "$bin/vgademo-capture" --trace "$work/trace.tsv" --png "$work/png" > /dev/null)
checkpoints=$(awk -F'\t' 'NR > 1 { if ($1 % 100 == 0 || $5 != writes || $6 > 0) print $1; writes = $5; last = $1 }
                          END { print last }' "$work/trace.tsv" | sort -nu)
cp "$work/trace.tsv" tests/golden/default_run.tsv
rm -rf tests/golden/default_run
mkdir tests/golden/default_run
for n in $checkpoints; do
  name=$(printf 'frame-%06d.png' "$n")
  cp "$work/png/$name" "tests/golden/default_run/$name"
done
echo "tests/golden/default_run.tsv: $(($(wc -l < "$work/trace.tsv") - 1)) frames;" \
     "tests/golden/default_run/: $(echo "$checkpoints" | wc -l) pictures, $(du -sk tests/golden/default_run | cut -f1) KB"
