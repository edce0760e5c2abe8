#!/usr/bin/env bash
# The toolkit as a user gets it: the release build installed into a
# temporary prefix, then programs built against the installed files only,
# out of the tree: the one-file program of tests/install with CMake
# (find_package and vgademo_add_program) and with pkg-config alone, and
# examples/, each example's capture against its pinned trace. The pages are
# not built here (make web does).
#
#   bash tests/install_test.sh BIN_DIR      (from the repository root)
set -uo pipefail
bin=$(cd "${1:?usage: tests/install_test.sh BIN_DIR}" && pwd)
build=$(dirname "$bin")
root=$(pwd)
[ -f tests/install/probe.cpp ] && [ -f "$build/CMakeCache.txt" ] || { echo "FAIL: run from the repository root with a build's bin"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
# Every step is bounded: a hang fails the step, not the test run.
run() { timeout 600 "$@" > "$work/log" 2>&1 || { tail -30 "$work/log"; return 1; }; }
finish() {
  echo "$(( $1 - failures )) passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit
}

# A prefix with a space in it, as a user's folder may have.
prefix="$work/pre fix"
check "cmake --install into a fresh prefix" run cmake --install "$build" --prefix "$prefix"
[ "$failures" -eq 0 ] || finish 1
# Nothing installed may point back into the source or build tree: their
# paths as paths, not as parts of longer ones (a tree at /src is not named
# by share/vgademo/src/ nor by ${ROOT}/src): where a path starts (a line's
# start, a space, a quote, = : ; ( , < > or the flags -I and -L) and ends.
names_tree() {  # names_tree PATH FILES...: whether a file names PATH or a path under it
  local path=$1; shift
  grep -rlP -- "(?:^|(?<=[\\s\"'=:;(,<>])|(?<=-I)|(?<=-L))\\Q$path\\E(?![\\w.-])" "$@"
}
check "the package names no path of the tree" \
  bash -c "$(declare -f names_tree)"'; ! names_tree "$1" "$3/lib/cmake" "$3/lib/pkgconfig" "$3/share/vgademo" && ! names_tree "$2" "$3/lib/cmake" "$3/lib/pkgconfig" "$3/share/vgademo"' _ "$root" "$build" "$prefix"
# The check itself: a path of the tree is found, a longer path that holds it is not.
mkdir -p "$work/names"
printf 'include "%s/cmake/x.cmake"\n' "$root" > "$work/names/named"
printf 'Cflags: -I%s/include\n' "$build" > "$work/names/flag"
printf 'file share/vgademo%s/x.cpp, ${ROOT}%s/y and %sx/y\n' "$root" "$root" "$root" > "$work/names/longer"
check "a path of the tree is seen as one" bash -c "$(declare -f names_tree)"'; names_tree "$1" "$2/named" > /dev/null && names_tree "$3" "$2/flag" > /dev/null && ! names_tree "$1" "$2/longer"' _ "$root" "$work/names" "$build"

# The one-file program, copied out of the tree, built with CMake.
cp -r tests/install "$work/probe"
check "probe configures against the package" \
  run cmake -S "$work/probe" -B "$work/probe-build" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_BUILD_TYPE=Release -DVGADEMO_WEB=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
check "probe, probe-capture and probe-term build" run cmake --build "$work/probe-build" -j 4
check "nothing compiled from the tree" bash -c '! grep -qF "$1/src" "$2"' _ "$root" "$work/probe-build/compile_commands.json"
data=$work/probe-build/probe-data
check "DATA copied beside the programs" cmp "$data/greeting.txt" tests/install/greeting.txt
(cd "$data" && timeout 60 ../probe-capture --trace "$work/cmake.tsv" > "$work/out" 2> "$work/err"); rc=$?
check "probe-capture runs" test "$rc" -eq 0
check "its summary is on stderr, stdout is empty" \
  bash -c 'grep -Eq "^32 frames, " "$1" && ! test -s "$2"' _ "$work/err" "$work/out"
check "one trace line per frame" test "$(wc -l < "$work/cmake.tsv")" -eq 33
# The terminal front end refuses an output that is no terminal, in its
# program's name.
(cd "$data" && timeout 60 ../probe-term > /dev/null 2> "$work/err" < /dev/null); rc=$?
check "probe-term runs and names itself" \
  bash -c 'test "$1" -eq 1 && grep -q "^probe-term: standard output is not a terminal" "$2"' _ "$rc" "$work/err"
mkdir "$work/empty"
(cd "$work/empty" && timeout 60 "$work/probe-build/probe-capture" --trace "$work/nodata.tsv" > /dev/null 2>&1)
check "the data file is what the program shows" bash -c '! cmp -s "$1" "$2"' _ "$work/cmake.tsv" "$work/nodata.tsv"

# The same file with pkg-config alone: the capture tool, the window, the
# terminal, and the system's routines with the system library only.
# The prefix's space comes back escaped (\\ ): eval reads the words as the
# shell would, as docs/toolkit.md shows.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
check "g++ with pkg-config vgademo-capture" \
  run bash -c 'eval "g++ -O2 -o \"\$1/probe-pc\" tests/install/probe.cpp $(pkg-config --cflags --libs vgademo-capture)"' _ "$work"
(cd "$data" && timeout 60 "$work/probe-pc" --trace "$work/pc.tsv" > /dev/null 2>&1)
check "its trace is the CMake build's" cmp "$work/pc.tsv" "$work/cmake.tsv"
check "g++ with pkg-config vgademo-window" \
  run bash -c 'eval "g++ -O2 -o \"\$1/probe-window\" tests/install/probe.cpp $(pkg-config --cflags --libs vgademo-window)"' _ "$work"
check "g++ with pkg-config vgademo-term" \
  run bash -c 'eval "g++ -O2 -o \"\$1/probe-term\" tests/install/probe.cpp $(pkg-config --cflags --libs vgademo-term)"' _ "$work"
check "g++ with pkg-config vgademo alone" \
  run bash -c 'eval "g++ -O2 -o \"\$1/alone\" tests/install/system_alone.cpp $(pkg-config --cflags --libs vgademo)"' _ "$work"
check "it runs" bash -c '"$1/alone" | grep -qx "18 routines linked"' _ "$work"
total=18

# The examples, as a user builds them from a copy of the folder, each
# capture against its pinned trace (tests/examples_test.sh, given the
# folder of the programs built here).
if [ -f examples/CMakeLists.txt ] && grep -q 'find_package(vgademo' examples/CMakeLists.txt; then
  cp -r examples "$work/examples"
  check "examples configure against the package" \
    run cmake -S "$work/examples" -B "$work/examples-build" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DVGADEMO_WEB=OFF -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$work/examples-bin"
  check "examples build" run cmake --build "$work/examples-build" -j 4
  check "every example's capture gives its pinned trace" \
    timeout 600 bash tests/examples_test.sh "$work/examples-bin"
  total=$((total + 3))
else
  echo "examples/ is no standalone project yet: only the probe is built"
fi
finish "$total"
