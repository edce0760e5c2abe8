#!/usr/bin/env bash
# The whole default capture run under valgrind memcheck: no error, no leak;
# once with no output, once writing a trace and every 20th frame as PNG (the
# PNG workers, and frames sharing their compressed pixels).
# Usage: valgrind_test.sh BIN_DIR   (run from the repository root)
set -u
bin=$(cd "$1" && pwd)
if ! command -v valgrind > /dev/null; then
  echo "skipped: valgrind is not installed"
  exit 0
fi
log=$(mktemp)
out=$(mktemp -d)
trap 'rm -rf "$log" "$out"' EXIT
cd assets || exit 1
passed=0 failed=0
for args in "" "--trace $out/trace.tsv --png $out/png --every 20"; do
  # shellcheck disable=SC2086  # the options are words on purpose
  valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all "$bin/vgademo-capture" $args > /dev/null 2> "$log"
  rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: vgademo-capture $args: status $rc"
    cat "$log"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
pngs=$(ls "$out/png" 2>/dev/null | wc -l)
if [ "$pngs" -ne 132 ]; then
  echo "FAIL: $pngs PNG files written, 132 expected (frames 0, 20, ..., 2620)"
  failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
