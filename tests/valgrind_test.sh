#!/usr/bin/env bash
# The whole default capture run under valgrind memcheck: no error, no leak.
# Usage: valgrind_test.sh BIN_DIR   (run from the repository root)
set -u
bin=$(cd "$1" && pwd)
if ! command -v valgrind > /dev/null; then
  echo "skipped: valgrind is not installed"
  exit 0
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cd assets || exit 1
valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
  --errors-for-leak-kinds=all "$bin/vgademo-capture" > /dev/null 2> "$log"
rc=$?
if [ "$rc" -ne 0 ]; then
  cat "$log"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "1 passed, 0 failed"
