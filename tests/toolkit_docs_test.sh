#!/usr/bin/env bash
# docs/toolkit.md against the tree: its first program is examples/hello/
# hello.cpp word for word, and its reference is what
# scripts/toolkit_reference.sh makes from the public headers' contracts now
# (so every public routine is listed, each with its contract). After a
# change to a header's declarations or contracts, run
# scripts/toolkit_reference.sh --update and review the diff.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
doc=$root/docs/toolkit.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 passed=0

# The code block right after the marker line.
awk '
  $0 == "<!-- examples/hello/hello.cpp -->" { found = 1; next }
  found == 1 && /^```cpp$/ { found = 2; next }
  found == 2 && /^```$/ { exit }
  found == 2 { print }
  found == 1 { exit }
' "$doc" >"$work/hello.cpp"
if [[ -s $work/hello.cpp ]] && cmp -s "$work/hello.cpp" "$root/examples/hello/hello.cpp"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL: the first program in docs/toolkit.md is not examples/hello/hello.cpp"
  diff "$root/examples/hello/hello.cpp" "$work/hello.cpp" | head -20 || true
fi

# The reference between its markers (without the blank line after the first).
awk '
  /^<!-- reference begins/ { on = 1; getline; next }
  /^<!-- reference ends -->$/ { on = 0 }
  on { print }
' "$doc" >"$work/doc_reference.md"
if ! bash "$root/scripts/toolkit_reference.sh" >"$work/reference.md"; then
  failed=$((failed + 1))
  echo "FAIL: scripts/toolkit_reference.sh cannot make the reference from the headers"
elif [[ -s $work/reference.md ]] && cmp -s "$work/reference.md" "$work/doc_reference.md"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL: the reference in docs/toolkit.md is not the headers' (scripts/toolkit_reference.sh --update)"
  diff "$work/reference.md" "$work/doc_reference.md" | head -20 || true
fi

echo "toolkit docs: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
