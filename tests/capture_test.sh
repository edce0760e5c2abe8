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
# Input files: status 2 for a file of another program (whatever the tool's
# file is called: the NAME is compiled in), a bad line or no file; another
# toolkit version plays with a warning.
printf 'vgademo-input 1 program palette toolkit 1.0.0\n' > "$work/palette.in"
printf 'vgademo-input 1 program vgademo toolkit 1.0.0\n700 press Space\n701 press Nope\n' > "$work/bad.in"
printf 'vgademo-input 1 program vgademo toolkit 0.0.1\n# none\n' > "$work/old.in"
cp "$capture" "$work/other-capture"
"$work/other-capture" --input "$work/palette.in" --max-frames 2 > /dev/null 2> "$work/err"; rc=$?
check "another program's input gives 2" test "$rc" -eq 2
check "and says whose it is" grep -q "is input for the program 'palette', not for 'vgademo'" "$work/err"
"$capture" --input "$work/bad.in" --max-frames 2 > /dev/null 2> "$work/err"; rc=$?
check "a bad input line gives 2 and its number" test "$rc" -eq 2 -a -n "$(grep -F "bad.in: line 3: no key is named 'Nope'" "$work/err")"
"$capture" --input "$work/none.in" --max-frames 2 > /dev/null 2> "$work/err"; rc=$?
check "a missing input file gives 2" test "$rc" -eq 2
"$capture" --input "$work/old.in" --max-frames 2 --trace "$work/old.tsv" > /dev/null 2> "$work/err"; rc=$?
check "another toolkit's input plays with a warning" test "$rc" -eq 0 -a -n "$(grep '^vgademo-capture: warning: .*made with vgademo 0.0.1' "$work/err")"
check "an input file replaces the default keys" test "$(awk -F'\t' 'NR > 1 && $6 != 0' "$work/old.tsv" | wc -l)" -eq 0

# A program reads what an input file presses, at every level: getch's 0 and
# scan code for Up, Shift+F1 and Alt+X, Ctrl+C as 3, a held Left and its
# release, the mouse, and the tick (bin/keyprobe prints each on stderr).
"$bin/keyprobe-capture" --input "$OLDPWD/tests/programs/keyprobe.input" > /dev/null 2> "$work/probe"; rc=$?
cat > "$work/probe.want" <<'PROBE'
mouse 320 100 0
tick 0
getch 0
getch 72
down E048
up E048
getch 3
down 1D
up 1D
getch 0
getch 84
down 2A
up 2A
getch 0
getch 45
getch 0
getch 75
down E04B
tick 18
up E04B
mouse 200 50 0
mouse 200 50 1
mouse 200 50 0
tick 36
getch 27
PROBE
check "keyprobe ends on the file's Esc" test "$rc" -eq 0
check "keyprobe reads every key, the mouse and the tick from --input" diff <(sed '$d' "$work/probe") "$work/probe.want"

# Another program's capture tool names itself, in its messages and its usage
# (called by a path, as scripts do) and in the missing-file notice.
if [ -x "$bin/palette-capture" ]; then
  "$bin/palette-capture" --bogus > /dev/null 2> "$work/err"
  check "a program's capture tool names itself" grep -qx "palette-capture: unknown option '--bogus'" "$work/err"
  check "and its usage" grep -q '^usage: palette-capture \[--keys ' "$work/err"
  (cd "$work" && "$bin/vgademo-capture" > /dev/null 2> "$work/err")
  check "the missing-file notice names the program" grep -q '^vgademo-capture: cannot open dezu0.pcx in ' "$work/err"
  cp "$bin/vgademo-capture" "$work/renamed-capture"
  (cd "$work" && ./renamed-capture > /dev/null 2> "$work/err")
  check "a renamed program's notice names it" grep -q '^renamed-capture: cannot open dezu0.pcx in .*; renamed-capture goes on without it$' "$work/err"
fi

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
# A run stopped by a signal: a message, status 128 + the signal, and no
# temporary file left. Each signal is sent once the temporary files exist,
# on a run without keys, which lasts until the frame limit.
waitfor() {  # waitfor PATTERN DIR: until a file DIR/PATTERN exists (at most 10 s)
  local i
  for ((i = 0; i < 100; i++)); do
    compgen -G "$2/$1" > /dev/null && return 0
    sleep 0.1
  done
  return 1
}
for sig in INT TERM HUP; do
  out="$work/sig-$sig"; mkdir -p "$out"
  "$capture" --keys "" --trace "$out/t.tsv" --png "$out/png" > /dev/null 2> "$out/err" & pid=$!
  check "SIG$sig: temporary files made" waitfor '.part-*' "$out/png"
  kill -"$sig" "$pid"; wait "$pid"; rc=$?
  check "SIG$sig ends the capture with 128 + its number" test "$rc" -eq $((128 + $(kill -l "$sig")))
  check "SIG$sig is named" grep -q "^vgademo-capture: stopped by SIG$sig" "$out/err"
  check "SIG$sig leaves no temporary file" test -z "$(find "$out" -name '.part*')"
  check "SIG$sig leaves no trace" test ! -e "$out/t.tsv"
done
if command -v ffmpeg > /dev/null; then
  out="$work/sig-video"; mkdir -p "$out"
  "$capture" --keys "" --video "$out/v.mp4" > /dev/null 2> "$out/err" & pid=$!
  check "video: temporary file made" waitfor '.part-*-v.mp4' "$out"
  sleep 0.3  # ffmpeg has written some of it
  kill -INT "$pid"; wait "$pid"; rc=$?
  check "SIGINT during --video gives 130" test "$rc" -eq 130
  check "SIGINT during --video leaves no file" test -z "$(ls -A "$out" | grep -v '^err$')"
  # A gap between frames longer than any video rate: one frame, a valid rate.
  "$capture" --every 576460752303423488 --video "$out/one.mp4" --max-frames 3 > /dev/null 2> "$out/err"; rc=$?
  check "--every 2^59 --video gives 0" test "$rc" -eq 0
  check "--every 2^59 makes a video" test -s "$out/one.mp4"
fi

# Stand-ins for ffmpeg, first on PATH: one wedged (it reads nothing and
# ignores the polite signals), one that fails as on a full disk, saying so
# about the file it was given.
fakes="$work/fakes"; mkdir -p "$fakes/wedged" "$fakes/full"
printf '#!/bin/sh\necho $$ > "%s"\ntrap "" INT TERM HUP\nexec sleep 60\n' "$fakes/pid" > "$fakes/wedged/ffmpeg"
printf '#!/bin/sh\nfor last; do :; done\nhead -c 1000 > /dev/null\necho "Error writing $last: No space left on device" >&2\nexit 1\n' > "$fakes/full/ffmpeg"
chmod +x "$fakes/wedged/ffmpeg" "$fakes/full/ffmpeg"
gone() {  # gone PID: the process has ended (at most 5 s)
  local i
  for ((i = 0; i < 50; i++)); do kill -0 "$1" 2> /dev/null || return 0; sleep 0.1; done
  return 1
}
waitexit() {  # waitexit PID: its status once it ends, 124 if it outlasts 10 s (it is then killed)
  local i
  for ((i = 0; i < 100; i++)); do kill -0 "$1" 2> /dev/null || { wait "$1"; return; }; sleep 0.1; done
  kill -KILL "$1"; wait "$1"; return 124
}
for signals in 1 2; do
  out="$work/wedged-$signals"; mkdir -p "$out"; rm -f "$fakes/pid"
  PATH="$fakes/wedged:$PATH" "$capture" --keys "" --video "$out/v.mp4" > /dev/null 2> "$out/err" & pid=$!
  check "wedged ffmpeg ($signals signals): started" waitfor pid "$fakes"
  kill -INT "$pid"
  [ "$signals" -eq 2 ] && { sleep 0.1; kill -INT "$pid"; }
  waitexit "$pid"; rc=$?
  check "wedged ffmpeg ($signals signals): the capture ends with 130" test "$rc" -eq 130
  check "wedged ffmpeg ($signals signals): ffmpeg is ended" gone "$(cat "$fakes/pid")"
  kill -KILL "$(cat "$fakes/pid")" 2> /dev/null  # when it was not
  check "wedged ffmpeg ($signals signals): no temporary file" test -z "$(ls -A "$out" | grep -v '^err$')"
done
check "a second SIGINT ends the capture at once" grep -q '^vgademo-capture: stopped at once by a second signal$' "$work/wedged-2/err"
check "one SIGINT waits for ffmpeg to be ended" grep -q '^vgademo-capture: stopped by SIGINT$' "$work/wedged-1/err"
PATH="$fakes/full:$PATH" "$capture" --video "$work/full.mp4" --max-frames 30 > /dev/null 2> "$work/err"; rc=$?
check "ffmpeg failing gives 1" test "$rc" -eq 1
check "ffmpeg's failure is told in its words, with the final name" \
  grep -qx "vgademo-capture: ffmpeg failed to write $work/full.mp4 (exit status 1): Error writing $work/full.mp4: No space left on device" "$work/err"
check "ffmpeg failing leaves no file" test ! -e "$work/full.mp4"

# A FIFO with no reader as output, then SIGINT: the run was stopped, 130,
# and the FIFO stays.
mkfifo "$work/noreader"
"$capture" --trace "$work/noreader" > /dev/null 2> "$work/err" & pid=$!
sleep 0.2
kill -INT "$pid"; waitexit "$pid"; rc=$?
check "SIGINT while a FIFO waits for its reader gives 130" test "$rc" -eq 130
check "and says it was stopped" grep -q '^vgademo-capture: stopped by SIGINT (.*noreader: interrupted while waiting for a reader)$' "$work/err"
check "the FIFO stays" test -p "$work/noreader"

# A program that never touches the PC again (bin/stuck-capture: ten frames,
# then writes to video memory for ever): --stall-seconds ends it with
# status 3 and its line, and a signal ends it too; no output, no debris.
stuck="$bin/stuck-capture"
out="$work/stuck"; mkdir -p "$out"
timeout 60 "$stuck" --stall-seconds 1 --trace "$out/t.tsv" --png "$out/png" > /dev/null 2> "$out/err"; rc=$?
check "a stuck program ends at --stall-seconds with status 3" test "$rc" -eq 3
check "the stall is told in one line" \
  test "$(cat "$out/err")" = "stuck-capture: ran 1 s without a port access, a retrace wait or a key poll"
check "a stall leaves no trace" test ! -e "$out/t.tsv"
check "a stall leaves no temporary file" test -z "$(find "$out" -name '.part*')"
"$stuck" --trace "$out/t2.tsv" > /dev/null 2> "$out/err2" & pid=$!
check "stuck: temporary trace made" waitfor '.part-*-t2.tsv' "$out"
sleep 0.5
kill -TERM "$pid"; wait "$pid"; rc=$?
check "SIGTERM ends a stuck program's capture with 143" test "$rc" -eq 143
check "SIGTERM to a stuck program is named" grep -q "^stuck-capture: stopped by SIGTERM" "$out/err2"
check "SIGTERM to a stuck program leaves no temporary file" test -z "$(find "$out" -name '.part*')"
for bad in 0 x 86401; do
  "$stuck" --stall-seconds "$bad" > /dev/null 2>&1; rc=$?
  check "--stall-seconds $bad is refused with 2" test "$rc" -eq 2
done

# A picture that is no regular file counts as missing, without waiting: a
# FIFO nobody writes to, and a device. The user is told once per picture.
pics="$work/pics"; mkdir -p "$pics"; cp free.pcx "$pics"
mkfifo "$pics/dezu0.pcx"
(cd "$pics" && timeout 60 "$capture" --trace t.tsv > /dev/null 2> err); rc=$?
check "a FIFO as picture: the run ends, status 0" test "$rc" -eq 0
check "a FIFO as picture: told on stderr" test "$(grep -v ' frames, ' "$pics/err")" = \
  "vgademo-capture: cannot open dezu0.pcx in $(cd "$pics" && pwd -P): not a regular file; vgademo-capture goes on without it"
rm "$pics/dezu0.pcx"
(cd "$pics" && "$capture" --trace missing.tsv > /dev/null 2> err)
check "a missing picture: told on stderr" grep -q "cannot open dezu0.pcx in .*: No such file or directory; vgademo-capture goes on without it" "$pics/err"
check "a FIFO shows as a missing picture" cmp -s "$pics/t.tsv" "$pics/missing.tsv"
ln -s /dev/zero "$pics/dezu0.pcx"
(cd "$pics" && "$capture" --trace zero.tsv > /dev/null 2>&1)
check "/dev/zero shows as a missing picture" cmp -s "$pics/zero.tsv" "$pics/missing.tsv"

# Names and places of the outputs.
long=$(printf 'b%.0s' $(seq 255))
(cd "$work" && "$capture" --trace "$long" --max-frames 3 > /dev/null 2> "$work/err"); rc=$?
check "a trace named with the longest name gives 0" test "$rc" -eq 0 -a -s "$work/$long"
"$capture" --trace "$work/same.mp4" --video "$work/./same.mp4" --max-frames 3 > /dev/null 2> "$work/err"; rc=$?
check "two outputs on one file give 2" test "$rc" -eq 2
check "two outputs on one file are named" grep -q 'name the same file' "$work/err"
check "two outputs on one file write nothing" test ! -e "$work/same.mp4"
# Outputs through links: the link stays and its file gets the trace; a link
# to the open standard output (and /dev/stdout) fills what the shell opened.
mkdir -p "$work/links"
ln -s /proc/self/fd/1 "$work/links/out"
"$capture" --trace "$work/links/out" > "$work/links/red.tsv" 2> /dev/null; rc=$?
check "a link to /proc/self/fd/1 gives 0" test "$rc" -eq 0
check "a link to /proc/self/fd/1 stays a link" test -L "$work/links/out"
check "a link to /proc/self/fd/1 fills the redirected file" cmp -s "$work/links/red.tsv" "$work/a.tsv"
"$capture" --trace /dev/stdout > "$work/links/stdout.tsv" 2> /dev/null; rc=$?
check "--trace /dev/stdout > file gives 0 and fills the file" test "$rc" -eq 0 -a -L /dev/stdout
check "--trace /dev/stdout > file fills the file" cmp -s "$work/links/stdout.tsv" "$work/a.tsv"
echo old > "$work/links/kept.tsv"; chmod 600 "$work/links/kept.tsv"
ln -s kept.tsv "$work/links/tolink"; ln "$work/links/kept.tsv" "$work/links/hard.tsv"
"$capture" --trace "$work/links/tolink" > /dev/null 2>&1
check "a link to a file stays a link" test -L "$work/links/tolink"
check "and its file gets the trace" cmp -s "$work/links/kept.tsv" "$work/a.tsv"
check "the file keeps its mode" test "$(stat -c %a "$work/links/kept.tsv")" = 600
check "and its other name shows the trace" cmp -s "$work/links/hard.tsv" "$work/a.tsv"
# Runs sharing one path each leave a whole trace of their own.
"$capture" --keys 100,2600 --trace "$work/k1.tsv" > /dev/null 2>&1
"$capture" --keys 800,2600 --trace "$work/k2.tsv" > /dev/null 2>&1
whole=0
for trial in 1 2 3; do
  "$capture" --keys 100,2600 --trace "$work/shared.tsv" > /dev/null 2>&1 & p1=$!
  "$capture" --keys 800,2600 --trace "$work/shared.tsv" > /dev/null 2>&1 & p2=$!
  wait "$p1" && wait "$p2" && { cmp -s "$work/shared.tsv" "$work/k1.tsv" || cmp -s "$work/shared.tsv" "$work/k2.tsv"; } &&
    whole=$((whole + 1))
done
check "runs racing to one path leave one whole trace (3 of 3)" test "$whole" -eq 3
# Outputs on one file through other paths are refused before anything runs.
ln -s "$work/notyet.tsv" "$work/links/dangling"
for pair in "--trace $work/links/dangling --video $work/notyet.tsv" \
            "--png $work/pngs --trace $work/pngs/frame-000001.png" \
            "--png $work/links/dangling --trace $work/notyet.tsv"; do
  # shellcheck disable=SC2086
  "$capture" $pair --max-frames 3 > /dev/null 2> "$work/err"; rc=$?
  check "'$pair' gives 2" test "$rc" -eq 2
  check "'$pair' says why" grep -q '^vgademo-capture: --' "$work/err"
done
check "refused outputs write nothing" test ! -e "$work/notyet.tsv" -a ! -e "$work/pngs"
mkdir -p "$work/adir"
"$capture" --trace "$work/adir" --png "$work/dirpng" > /dev/null 2> "$work/err"; rc=$?
check "a directory as trace gives 1" test "$rc" -eq 1
check "a directory as trace fails before any frame" test ! -e "$work/dirpng"
if [ -w /dev/full ]; then
  "$capture" --max-frames 3 > /dev/null 2> /dev/full; rc=$?  # the summary is on stderr
  check "a summary line to a full device gives 1" test "$rc" -eq 1
fi
check "no partial files left" test -z "$(find "$work" -name '*.part*')"

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
