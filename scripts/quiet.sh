#!/usr/bin/env bash
# What the Makefile's targets print: a line saying what is being done, then
# the result. Everything the build, the tests or the tool print goes to a log
# under build/logs/; on a failure the lines that matter are shown (the
# compiler's errors, or each failing test's name and output) with the log's
# path, and the status is the failure's.
#
#   quiet.sh step LOG WHAT COMMAND...   runs COMMAND, its output into LOG
#                                       (WHAT empty: silent unless it fails)
#   quiet.sh test BUILD_DIR NAME JOBS [CTEST_ARGS...]
#                                       runs ctest in BUILD_DIR, its output
#                                       into build/logs/test-NAME.log, and
#                                       prints ctest's own pass-count and
#                                       time lines
set -uo pipefail

# The commands run here are not make's recipes: a make or cmake --build
# below must not try to join a jobserver whose pipe it was not given (that is
# what prints make's "jobserver unavailable" warnings); it starts its own.
MAKEFLAGS=$(printf '%s\n' "${MAKEFLAGS:-}" | sed -E 's/(^| )--jobserver-(auth|fds)=[^ ]*//g; s/(^| )-j[0-9]*( |$)/ /g')
export MAKEFLAGS
unset MFLAGS

# Lines kept from a long block: its head and its tail.
clip() {
  awk -v head="$1" -v tail="$2" '
    { line[NR] = $0 }
    END {
      if (NR <= head + tail + 1) { for (i = 1; i <= NR; i++) print line[i]; exit }
      for (i = 1; i <= head; i++) print line[i]
      printf "    ... (%d lines) ...\n", NR - head - tail
      for (i = NR - tail + 1; i <= NR; i++) print line[i]
    }'
}

seconds_since() { echo $(( $(date +%s) - $1 )); }

step() {
  local log=$1 what=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  [ -z "$what" ] || echo "$what"
  local start rc
  start=$(date +%s)
  "$@" > "$log" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] && return 0
  echo "FAILED (status $rc) after $(seconds_since "$start") s: $*"
  # A compiler's or linker's error with the lines that follow it (the code
  # it points at), or CMake's; otherwise the end of the log.
  local errors
  errors=$(grep -E -A3 ': (fatal )?error|undefined reference|^CMake Error|Error [0-9]+$|No rule to make target' "$log" |
           grep -v -E '^g?make(\[[0-9]+\])?: \*\*\* .*Error [0-9]+$' | clip 40 0)
  if [ -n "$errors" ]; then echo "$errors"; else tail -n 20 "$log"; fi
  echo "Full log: $log"
  exit "$rc"
}

test_run() {
  local dir=$1 name=$2 jobs=$3
  shift 3
  local log
  log=$(pwd)/build/logs/test-$name.log
  mkdir -p "$(dirname "$log")"
  echo "Testing the $name build (log: build/logs/test-$name.log)"
  local start rc
  start=$(date +%s)
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") > "$log" 2>&1
  rc=$?
  local took summary
  took=$(seconds_since "$start")
  summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
  # ctest's own lines, as ctest prints them: CI reads the first.
  local total
  total=$(grep -E '^Total Test time' "$log" | tail -n 1)
  if [ "$rc" -eq 0 ] && [ -n "$summary" ]; then
    echo "$summary"
    echo "${total:-Total Test time: $took s}"
    return 0
  fi
  [ "$rc" -eq 0 ] && rc=1
  # ctest prints a failed test's output right after its result line, up to
  # the next result or start line.
  local failed
  failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -n -E 's/^[[:space:]]+[0-9]+ - (.+) \([^)]*\)$/\1/p')
  local t
  while IFS= read -r t; do
    [ -n "$t" ] || continue
    echo "--- $t"
    awk -v name="$t" '
      /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
        if (on) exit
        split($0, f, ": "); sub(/ \.+.*$/, "", f[2]); sub(/ +\*\*\*.*$/, "", f[2])
        if (f[2] == name) { on = 1; print; next }
      }
      on && (/^ +Start +[0-9]+: / || /^[0-9]+% tests passed/) { exit }
      on { print }' "$log" | clip 15 35
  done <<< "$failed"
  if [ -n "$summary" ]; then
    echo "$summary"
  else
    # No summary: ctest itself failed (no build, no tests found).
    tail -n 20 "$log"
    echo "$name: ctest ended with status $rc"
  fi
  echo "Full log: $log"
  exit "$rc"
}

case "${1:-}" in
  step) shift; step "$@" ;;
  test) shift; test_run "$@" ;;
  *) echo "usage: quiet.sh step LOG WHAT COMMAND... | quiet.sh test BUILD_DIR NAME JOBS [CTEST_ARGS...]" >&2; exit 2 ;;
esac
