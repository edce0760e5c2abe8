#!/usr/bin/env bash
# The docs' lists of files of the tree name every one of them: docs/testing.md
# each script tests/*.sh, each fuzzer fuzz/*.cpp and each test with the ctest
# label no-asan (as CMakeLists.txt gives it); docs/toolkit.md each pkg-config
# module that is installed (cmake/package/*.pc.in). A file added without its
# line in the docs fails here, named. Usage: doc_lists_test.sh [BIN_DIR]
# (unused: the test reads the sources only).
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
expect() {  # DOC WORD WHAT: DOC names WORD (in backquotes)
  grep -q -F "\`$2\`" "$1" || { echo "$1 does not list $3 \`$2\`"; missing=1; }
}
for f in tests/*.sh; do expect docs/testing.md "$(basename "$f")" "the test script"; done
for f in fuzz/*.cpp; do expect docs/testing.md "$(basename "$f" .cpp)" "the fuzzer"; done
for f in cmake/package/*.pc.in; do expect docs/toolkit.md "$(basename "$f" .pc.in)" "the pkg-config module"; done
# The no-asan tests: the names in the regular expression that labels them.
labels=$(sed -n -E 's/.*if\(name MATCHES "\^\(([a-z_|]+)\)_test\$"\).*/\1/p' CMakeLists.txt)
[ -n "$labels" ] || { echo "CMakeLists.txt: the no-asan label's test list was not found"; exit 1; }
line=$(awk -v RS= '/carry the ctest label/' docs/testing.md | tr '\n' ' ')
for t in ${labels//|/ }; do
  case "$line" in *"$t"*) ;; *) echo "docs/testing.md: the paragraph on the label no-asan does not name the $t test"; missing=1 ;; esac
done
exit "$missing"
