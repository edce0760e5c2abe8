#!/usr/bin/env bash
# Each example's capture, with the keys or the input file (in the example's
# folder) it is pinned with, run from its own folder (where its data is),
# against its pinned trace examples/NAME/NAME.tsv.
# To re-pin after a change meant to alter what an example shows, run the
# same command with --trace examples/NAME/NAME.tsv and review the diff.
set -euo pipefail
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
while read -r name option value; do
  if ! (cd "examples/$name" && "$bin/$name-capture" "$option" "$value" --trace "$tmp/$name.tsv" 2>"$tmp/err"); then
    echo "FAIL $name: the capture failed"; cat "$tmp/err"; status=1; continue
  fi
  if cmp -s "$tmp/$name.tsv" "examples/$name/$name.tsv"; then
    echo "ok $name ($(($(wc -l < "$tmp/$name.tsv") - 1)) frames)"
  else
    echo "FAIL $name: the trace differs from examples/$name/$name.tsv"
    diff "examples/$name/$name.tsv" "$tmp/$name.tsv" | head -5
    status=1
  fi
done <<'LIST'
hello --keys 100
card --keys 400
palette --keys 200,280,360,440,520,660
sprites --keys 300
stars --input stars.input
LIST
exit $status
