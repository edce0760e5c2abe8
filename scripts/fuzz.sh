#!/usr/bin/env bash
# Runs every fuzzer in BIN_DIR for SECONDS, all at once, each on its seed
# corpus (fuzz/corpus/NAME) and a working corpus under build/fuzz/. Crashes,
# failed checks and inputs that run longer than 30 s (hangs: no input of
# these fuzzers takes a second) are kept in build/fuzz/findings.
set -euo pipefail
bin=$1 seconds=$2
out=build/fuzz
mkdir -p "$out/findings"
pids=()
for f in "$bin"/fuzz_*; do
  name=$(basename "$f")
  mkdir -p "$out/corpus/$name" "fuzz/corpus/$name"
  "$f" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$out/findings/$name-" \
    "$out/corpus/$name" "fuzz/corpus/$name" > "$out/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
for f in "$bin"/fuzz_*; do
  name=$(basename "$f")
  printf '%s: %s\n' "$name" "$(grep -E 'stat::number_of_executed_units' "$out/$name.log" | awk '{print $2}') runs"
done
ls "$out/findings"
exit $status
