#!/usr/bin/env bash
# The reference of the toolkit's public routines, made from the one-line
# contracts in include/vgademo/*.h: every declaration at the top level of a
# public header (outside `namespace detail`) with the comment lines just
# above it. A declaration without such a comment, or one spread over several
# lines, is an error, so nothing public goes unlisted.
#
#   scripts/toolkit_reference.sh            the reference, on standard output
#   scripts/toolkit_reference.sh --update   rewrites it into docs/toolkit.md
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
inc=$root/include/vgademo
doc=$root/docs/toolkit.md
begin='<!-- reference begins: made by scripts/toolkit_reference.sh -->'
end='<!-- reference ends -->'

# Modules in the order a reader meets them; a header not named here comes
# last, so a new one is listed too.
order="types pc mouse run glib public palette pcx hanout johab flame drawplas rotplas tembrel wave"
headers=()
for m in $order; do [[ -f $inc/$m.h ]] && headers+=("$inc/$m.h"); done
for h in "$inc"/*.h; do
  m=$(basename "$h" .h)
  [[ " $order " == *" $m "* ]] || headers+=("$h")
done

reference() {
  local h
  for h in "${headers[@]}"; do
    awk -v name="$(basename "$h")" '
      function fail(why) { printf "%s:%d: %s\n", FILENAME, FNR, why > "/dev/stderr"; bad = 1; exit 1 }
      BEGIN { printf "### <vgademo/%s>\n\n", name }
      !started { if ($0 ~ /^#pragma once/) started = 1; next }
      skipping { if ($0 ~ /^}  \/\/ namespace detail/) skipping = 0; next }
      body { if ($0 ~ /^}/) body = 0; next }
      /^[ \t]*$/ { comment = ""; next }
      /^\/\// { t = $0; sub(/^\/\/ ?/, "", t); comment = comment == "" ? t : comment " " t; next }
      /^#/ { comment = ""; next }
      /^namespace detail \{/ { skipping = 1; comment = ""; next }
      /^namespace [A-Za-z_]+ \{/ { ns = $2; comment = ""; next }
      /^}  \/\/ namespace/ { ns = ""; next }
      /^template </ { tmpl = $0 " "; next }
      /^[ \t]/ { fail("an indented line outside a body: " $0) }
      {
        sig = $0
        if (sig ~ /\{$/) { body = 1; sub(/ *\{$/, "", sig) }
        else if (sig ~ /;$/) sub(/;$/, "", sig)
        else fail("a declaration on more than one line: " $0)
        if (comment == "") fail("no contract above: " $0)
        if (ns != said) { printf "In namespace `%s`:\n\n", ns; said = ns }
        printf "- `%s%s`: %s\n", tmpl, sig, comment
        tmpl = ""; comment = ""
      }
      END { if (!bad) printf "\n" }
    ' "$h" || return 1
  done
}

out=$(reference) || exit 1
if [[ ${1:-} == --update ]]; then
  grep -qxF "$begin" "$doc" && grep -qxF "$end" "$doc" || { echo "$doc: reference markers missing" >&2; exit 1; }
  tmp=$(mktemp "$doc.XXXXXX")
  awk -v begin="$begin" -v end="$end" -v ref="$out" '
    $0 == begin { print; print ""; print ref; skip = 1; next }
    $0 == end { skip = 0 }
    !skip { print }
  ' "$doc" >"$tmp"
  mv "$tmp" "$doc"
else
  printf '%s\n' "$out"
fi
