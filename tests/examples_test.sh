#!/usr/bin/env bash
# Each example's capture, with the keys or the input file (in the example's
# folder) it is pinned with, run from its own folder (where its data is),
# against its pinned trace examples/NAME/NAME.tsv (or the one named last).
# A record of a live session (stars.record, played in the window) must also
# replay with every frame's CRCs equal to those it holds: the capture says
# it matched.
# To re-pin after a change meant to alter what an example shows, run the
# same command with --trace examples/NAME/NAME.tsv and review the diff.
set -euo pipefail
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
while read -r name option value pinned; do
  pinned=${pinned:-$name.tsv}
  if ! (cd "examples/$name" && "$bin/$name-capture" "$option" "$value" --trace "$tmp/$pinned" 2>"$tmp/err"); then
    echo "FAIL $name $value: the capture failed"; cat "$tmp/err"; status=1; continue
  fi
  if [[ $value == *.record ]] && ! grep -q "^$value: the replay matched all [0-9]* frames it checks$" "$tmp/err"; then
    echo "FAIL $name $value: the replay did not say it matched"; cat "$tmp/err"; status=1; continue
  fi
  if cmp -s "$tmp/$pinned" "examples/$name/$pinned"; then
    echo "ok $name $value ($(($(wc -l < "$tmp/$pinned") - 1)) frames)"
  else
    echo "FAIL $name $value: the trace differs from examples/$name/$pinned"
    diff "examples/$name/$pinned" "$tmp/$pinned" | head -5
    status=1
  fi
done <<'LIST'
hello --keys 100
card --keys 400
palette --keys 200,280,360,440,520,660
sprites --keys 300
stars --input stars.input
stars --input stars.record stars-record.tsv
LIST
exit $status
