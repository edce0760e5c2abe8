#!/usr/bin/env bash
# Pictures for reading the plasma scene's message over, from a release build:
#   PREFIX_message_sheet.png  the numbered lines as the scene draws them, 1x and 4x
#   PREFIX_compare.png        each line beside the same text set, without
#                             anti-aliasing, in a Korean system font (a yardstick
#                             for the eye only)
#   PREFIX_font_sheet.png     the font sheet
# A developer's tool, not part of the build or the tests. Needs ImageMagick and
# a Korean TrueType font (Debian: imagemagick, fonts-baekmuk); REF_FONT and
# REF_SIZE choose another font or size.
#
#   scripts/message_sheet.sh /tmp/font/before
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUT_PREFIX" >&2
  exit 2
fi
prefix=$1
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/release/bin
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
ref_font=${REF_FONT:-/usr/share/fonts/truetype/baekmuk/gulim.ttf}
ref_size=${REF_SIZE:-11}
for f in "$bin/gen-message-sheet" "$bin/gen-font-sheet" "$ref_font"; do
  [ -e "$f" ] || { echo "$0: $f is missing (make build; apt-get install fonts-baekmuk)" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$(dirname "$prefix")" "$tmp/strips"

"$bin/gen-message-sheet" "${prefix}_message_sheet.png" "$tmp/strips"
"$bin/gen-font-sheet" "${prefix}_font_sheet.png"

# The message as written in the source, one line per kLineNN.
sed -n 's/^constexpr auto kLine\([0-9][0-9]\) = johab::encode(u8"\(.*\)");$/\2/p' \
  "$root/src/scenes/plasdemo.cpp" >"$tmp/lines.txt"
n=$(wc -l <"$tmp/lines.txt")
[ "$n" -eq 23 ] || { echo "$0: found $n message lines in plasdemo.cpp, not 23" >&2; exit 1; }

i=0
while IFS= read -r text; do
  i=$((i + 1))
  nn=$(printf %02d "$i")
  if [ -n "$text" ]; then
    "$convert" -background black -fill white +antialias -font "$ref_font" -pointsize "$ref_size" \
      label:"$text" -bordercolor black -border 2x0 "$tmp/ref.png"
  else
    "$convert" -size 8x13 xc:black "$tmp/ref.png"
  fi
  ours=$tmp/strips/line$nn.png
  # Row 1: number, ours and the reference at their own size; below, ours and
  # the reference 4x, one above the other.
  "$convert" -background '#303030' -fill '#a0a0a0' -font DejaVu-Sans -pointsize 20 label:"$i" \
    -gravity center -extent 40x28 "$tmp/num.png"
  "$convert" "$tmp/num.png" \( "$ours" -background black -gravity west -extent 210x28 \) \
    -size 10x28 xc:'#303030' \( "$tmp/ref.png" -background black -gravity west -extent 210x28 \) \
    +append "$tmp/small.png"
  "$convert" -size 40x4 xc:'#303030' "$tmp/gap.png"
  "$convert" "$tmp/small.png" "$tmp/gap.png" \( "$ours" -scale 400% \) "$tmp/gap.png" \
    \( "$tmp/ref.png" -scale 400% \) "$tmp/gap.png" "$tmp/gap.png" \
    -background '#303030' -gravity northwest -append +repage "$tmp/entry$nn.png"
done <"$tmp/lines.txt"
"$convert" "$tmp"/entry*.png -background '#303030' -append +repage "${prefix}_compare.png"
echo "wrote ${prefix}_message_sheet.png ${prefix}_compare.png ${prefix}_font_sheet.png"
