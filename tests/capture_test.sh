#!/usr/bin/env bash
# vgademo-capture as scripts use it: determinism, outputs, and its errors.
# Usage: capture_test.sh BIN_DIR   (run from the repository root)
set -u
bin=$(cd "$1" && pwd)
capture="$bin/vgademo-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
passes=0
check() {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then passes=$((passes + 1)); else echo "FAILED: $name"; fails=$((fails + 1)); fi
}

cd assets || exit 1

# Two default runs give identical traces, and the run ends by itself.
"$capture" --trace "$work/a.tsv" > "$work/out" 2> "$work/summary"; rc1=$?
"$capture" --trace "$work/b.tsv" > /dev/null 2>&1; rc2=$?
check "default run exits 0" test "$rc1" -eq 0 -a "$rc2" -eq 0
check "summary line" grep -Eq '^[0-9]+ frames, [0-9.]+ PC seconds, [0-9.]+ host seconds, [0-9]+x real time$' "$work/summary"
check "the summary is on stderr alone" test ! -s "$work/out"
check "traces identical" cmp -s "$work/a.tsv" "$work/b.tsv"
check "trace header" test "$(head -1 "$work/a.tsv")" = "$(printf 'frame\ttime_us\tscreen_crc32\tdac_crc32\tdac_writes\tkeys')"
frames=$(sed -n 's/^\([0-9]*\) frames.*/\1/p' "$work/summary")
check "one trace line per frame" test "$(($(wc -l < "$work/a.tsv") - 1))" = "$frames"
check "default keys in the trace" test "$(awk -F'\t' 'NR > 1 && $6 > 0 {print $1}' "$work/a.tsv" | tr '\n' ,)" = "700,2600,"

# PNG frames: indexed colour (PNG colour type 3, 8 bits), one per selected frame.
"$capture" --png "$work/png" --frames 10:20 --every 5 --max-frames 30 > /dev/null 2>&1
check "png frames selected" test "$(ls "$work/png" | tr '\n' ' ')" = "frame-000010.png frame-000015.png frame-000020.png "
ihdr=$(od -An -tx1 -j 24 -N 2 "$work/png/frame-000010.png" | tr -d ' ')
check "png is 8-bit indexed" test "$ihdr" = "0803"
check "max-frames stops the run" grep -q . <("$capture" --max-frames 5 2>&1 > /dev/null | grep '^5 frames.*stopped at --max-frames')

# Keys: --keys "" presses none (the plasma then never ends), a frame listed twice gets two.
"$capture" --keys "" --max-frames 900 --trace "$work/nokeys.tsv" > /dev/null 2>&1
check "--keys '' presses none" test "$(awk -F'\t' 'NR > 1 && $6 != 0' "$work/nokeys.tsv" | wc -l)" -eq 0
check "--keys '' runs to --max-frames" test "$(($(wc -l < "$work/nokeys.tsv") - 1))" -eq 900
"$capture" --keys 3,3,5 --max-frames 8 --trace "$work/keys.tsv" > /dev/null 2>&1
check "a frame listed twice gets two keys" test "$(awk -F'\t' 'NR > 1 && $6 > 0 {print $1 ":" $6}' "$work/keys.tsv" | tr '\n' ,)" = "3:2,5:1,"

# Bad options: status 2 and a message.
for bad in "--bogus" "--keys 1,x" "--frames 5:2" "--every 0" "--max-frames" "--png"; do
  # shellcheck disable=SC2086
  "$capture" $bad > /dev/null 2> "$work/err"; rc=$?
  check "bad option '$bad' gives 2" test "$rc" -eq 2
  check "bad option '$bad' says why" grep -q '^vgademo-capture: ' "$work/err"
done

# Outputs that cannot be written: status 1, a message, no partial file.
mkdir -p "$work/ro" && chmod 555 "$work/ro"
if [ "$(id -u)" -ne 0 ]; then
  "$capture" --trace "$work/ro/t.tsv" --max-frames 3 > /dev/null 2> "$work/err"; rc=$?
  check "unwritable trace gives 1" test "$rc" -eq 1
  "$capture" --png "$work/ro" --max-frames 3 > /dev/null 2> "$work/err"; rc=$?
  check "unwritable png dir gives 1" test "$rc" -eq 1
  check "png error names the dir" grep -q "$work/ro" "$work/err"
fi
"$capture" --trace "$work/missing/dir/t.tsv" --max-frames 3 > /dev/null 2> "$work/err"; rc=$?
check "trace in missing dir gives 1" test "$rc" -eq 1
check "trace error names the file" grep -q 'missing/dir/t.tsv' "$work/err"
if [ -w /dev/full ]; then
  "$capture" --trace - > /dev/full 2> "$work/err"; rc=$?
  check "trace to a full standard output gives 1" test "$rc" -eq 1
  check "full standard output is named" grep -q '^vgademo-capture: standard output: ' "$work/err"
fi
touch "$work/plainfile"
"$capture" --png "$work/plainfile" --max-frames 3 > /dev/null 2> "$work/err"; rc=$?
check "png into a file gives 1" test "$rc" -eq 1
if ! command -v ffmpeg > /dev/null; then
  "$capture" --video "$work/v.mp4" --max-frames 3 > /dev/null 2> "$work/err"; rc=$?
  check "video without ffmpeg gives 1" test "$rc" -eq 1
  check "video error names ffmpeg" grep -q ffmpeg "$work/err"
  check "no video file left" test ! -e "$work/v.mp4"
fi
check "no partial files left" test -z "$(find "$work" -name '*.part*')"

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
