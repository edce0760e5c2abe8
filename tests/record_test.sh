#!/usr/bin/env bash
# A live session recorded and replayed: the terminal in a pseudo-terminal,
# typed keys and mouse reports, recorded with --record; the capture tool
# replays the record with every frame's CRCs equal to what the terminal
# showed. Damaged records and another program's are refused with status 2,
# a planted CRC mismatch names its frame (status 4).
# Usage: record_test.sh BIN_DIR   (run from the repository root)
set -u
bin=$(cd "$1" && pwd)
term="$bin/vgademo-term"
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

# in_pty SCRIPT ARGS...: the terminal program in a pseudo-terminal of 80x25,
# fed the bytes SCRIPT names at its times ("t:BYTES", BYTES in Python's
# escapes; "t:@STOPs" holds the process still for s seconds with SIGSTOP,
# "t:@TERM" sends SIGTERM);
# prints the exit status. Bounded: killed after 60 s.
in_pty() {
  local script=$1; shift
  python3 - "$script" "$@" <<'PY'
import os, pty, sys, time, select, fcntl, termios, struct, signal
script, args = sys.argv[1], sys.argv[2:]
pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm-256color"
    os.environ["COLORTERM"] = "truecolor"
    os.execv(args[0], args)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
steps = []
for item in script.split("|"):
    t, _, b = item.partition(":")
    steps.append((float(t), b.encode().decode("unicode_escape").encode("latin-1")))
start = time.time()
deadline = start + 60
status = None
while time.time() < deadline:
    while steps and time.time() - start >= steps[0][0]:
        b = steps.pop(0)[1]
        if b == b"@TERM":
            os.kill(pid, signal.SIGTERM)
        elif b.startswith(b"@STOP"):  # the process held still: PC time must catch up after
            os.kill(pid, signal.SIGSTOP)
            time.sleep(float(b[5:]))
            os.kill(pid, signal.SIGCONT)
        else:
            os.write(fd, b)
    r, _, _ = select.select([fd], [], [], 0.02)
    if r:
        try:
            os.read(fd, 1 << 16)
        except OSError:
            pass
    done, st = os.waitpid(pid, os.WNOHANG)
    if done == pid:
        status = os.waitstatus_to_exitcode(st)
        break
if status is None:
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    status = -1
print(status)
PY
}

# --- Recorded in the terminal ----------------------------------------------------
# A space ends the plasma, a click and a drag as SGR mouse reports, Up and
# Ctrl+Left as xterm's sequences, then Ctrl+C. Held still for 0.3 s in
# between (SIGSTOP: its clock runs on), the program is late, and PC time
# jumps: the record holds the jump, and the replay must apply it.
typed='1.5: |2.0:\x1b[<0;10;5M|2.1:\x1b[<32;14;6M|2.2:\x1b[<0;14;6m|2.4:@STOP0.3|2.8:\x1b[A|3.0:\x1b[1;5D|3.8:\x03'
status=$(in_pty "$typed" "$term" --record="$work/session.txt" --stats="$work/stats.txt")
check "the recorded session ends with status 0" test "$status" = 0
check "the record names the program and the toolkit" \
  grep -Eq '^vgademo-input 1 program vgademo toolkit [0-9]' <(head -1 "$work/session.txt")
# The terminal takes the mode switch's black screen too, and then each frame.
taken=$(( $(sed -n 's/^frames_taken //p' "$work/stats.txt") - 1 ))
check "a check line for every frame the terminal took ($taken)" \
  test "$(grep -c ' check ' "$work/session.txt")" = "$taken" -a "${taken:-0}" -gt 100
check "the keys are in the record" grep -q ' down Space$' "$work/session.txt"
check "the arrow is in the record" grep -q ' down Up$' "$work/session.txt"
check "the mouse is in the record" grep -q ' buttons left$' "$work/session.txt"
check "the pointer's moves are in the record" grep -q ' move ' "$work/session.txt"
check "the held-still session's jump is in the record" grep -Eq '^[0-9]+ jump [0-9]+$' "$work/session.txt"
# No temporary file is left beside it.
check "no temporary file stays" test -z "$(ls -A "$work" | grep '^\.part-')"

"$capture" --input "$work/session.txt" --trace "$work/replay.tsv" 2> "$work/replay.err"; rc=$?
check "the capture replays it: every frame's CRCs equal" test "$rc" = 0
check "the replay says it matched" grep -q "the replay matched all $taken frames it checks" "$work/replay.err"
check "the replay's trace has the session's frames" test "$(($(wc -l < "$work/replay.tsv") - 1))" = "$taken"
# The replay's trace carries the same CRCs as the record, frame by frame.
check "trace CRCs equal the record's" cmp -s \
  <(awk -F'\t' 'NR > 1 { print $1, $3, $4 }' "$work/replay.tsv") \
  <(awk '$2 == "check" { print $1, $3, $4 }' "$work/session.txt")

# Without its jump lines the same record diverges: the jumps are applied.
grep -v ' jump ' "$work/session.txt" > "$work/nojumps.txt"
"$capture" --input "$work/nojumps.txt" > /dev/null 2> "$work/err"; rc=$?
check "without its jumps the replay diverges (status 4)" test "$rc" = 4
check "without its jumps the replay names the frame" grep -q 'diverged at frame [0-9]*: ' "$work/err"

# --- Refused records -------------------------------------------------------------
refused() {  # refused NAME FILE MESSAGE
  "$capture" --input "$2" > /dev/null 2> "$work/err"; rc=$?
  check "$1: status 2" test "$rc" = 2
  check "$1: says why" grep -q "$3" "$work/err"
}
head -c -1 "$work/session.txt" > "$work/cut.txt"
refused "a record cut at its last new line" "$work/cut.txt" "cut short"
head -c -5 "$work/session.txt" > "$work/cut.txt"
refused "a record cut in its last line" "$work/cut.txt" "line $(wc -l < "$work/session.txt"): check takes"
sed '20s/ check \([0-9a-f]*\) / check \1zz /' "$work/session.txt" > "$work/damaged.txt"
refused "a damaged check line" "$work/damaged.txt" "line 20: check takes"
sed '1s/program vgademo/program card/' "$work/session.txt" > "$work/other.txt"
refused "another program's record" "$work/other.txt" "is input for the program 'card', not for 'vgademo'"

# --- Another toolkit version: a warning, and its check lines decide ---------------
sed '1s/toolkit [^ ]*$/toolkit 0.0.1/' "$work/session.txt" > "$work/older.txt"
"$capture" --input "$work/older.txt" 2> "$work/err"; rc=$?
check "another version's record plays, with a warning" test "$rc" = 0
check "the warning names the version" grep -q "made with vgademo 0.0.1" "$work/err"

# --- A planted mismatch names its frame -------------------------------------------
line=$(grep -n ' check ' "$work/session.txt" | sed -n 50p | cut -d: -f1)
frame=$(sed -n "${line}p" "$work/session.txt" | cut -d' ' -f1)
sed "${line}s/ check [0-9a-f]* / check 01234567 /" "$work/session.txt" > "$work/planted.txt"
"$capture" --input "$work/planted.txt" 2> "$work/err"; rc=$?
check "a mismatch gives status 4" test "$rc" = 4
check "the mismatch names frame $frame and both CRC pairs" \
  grep -Eq "diverged at frame $frame: the record shows screen 01234567 DAC [0-9a-f]{8}, the replay screen [0-9a-f]{8} DAC [0-9a-f]{8}$" "$work/err"

# --- The terminal's own checks ------------------------------------------------------
status=$(in_pty '0.5:\x03' "$term" --record="$work/same.txt" --stats="$work/same.txt")
check "--record and --stats on one file: status 2" test "$status" = 2
status=$(in_pty '0.5:\x03' "$term" --record=/nonexistent-dir/r.txt)
check "a record that cannot be made: status 2" test "$status" = 2
status=$(in_pty '0.5:\x03' "$term" --replay="$work/other.txt")
check "--replay of another program's record: status 2" test "$status" = 2
# Played back in real time: the record's space ends the plasma as it did.
status=$(in_pty '3.5:\x03' "$term" --replay="$work/session.txt" --record="$work/again.txt")
check "--replay plays and ends with status 0" test "$status" = 0
check "the replayed session got the record's keys" grep -q ' down Space$' "$work/again.txt"

# --- The GIF key: the last seconds replayed from the session's record -------------
# Shift+F12 (xterm's "\x1b[24;2~") in a recorded keyprobe session: the GIF
# it saves in the current directory (rendered by keyprobe-capture from the
# record so far, awaited before the end) is byte for byte the capture's GIF
# of the same frames from the whole record.
mkdir -p "$work/gif"
status=$(cd "$work/gif" && in_pty '2.5:\x1b[24;2~|3.5:\x03' "$bin/keyprobe-term" --record="$work/gif.txt" --gif-seconds=2)
check "the session with the GIF key ends with status 0" test "$status" = 0
gif=$(ls "$work/gif" | grep -E '^keyprobe-term-[0-9]+\.gif$')
check "the GIF key wrote one keyprobe-term-FRAME.gif ($gif)" test "$(printf '%s\n' "$gif" | grep -c .)" = 1
last=${gif#keyprobe-term-}; last=${last%.gif}
if [ -n "$last" ]; then
  first=$((last + 1 - 140))  # two seconds at 70.086 frames a second
  "$bin/keyprobe-capture" --input "$work/gif.txt" --frames "$first:$last" --gif "$work/capture.gif" 2> "$work/err"
  check "it equals keyprobe-capture's GIF of frames $first:$last" cmp -s "$work/gif/$gif" "$work/capture.gif"
fi
check "the GIF key leaves no temporary file" test -z "$(ls -A "$work/gif" | grep -v '^keyprobe-term-[0-9]*\.gif$')"
status=$(in_pty '0.5:\x03' "$term" --gif-seconds=0)
check "--gif-seconds=0: status 2" test "$status" = 2

# --- A stuck program ended from the watchdog's thread --------------------------------
# stuck shows ten frames, then never touches the PC again: SIGTERM ends it
# from the runner's watchdog, which writes the record first.
status=$(in_pty '1.5:@TERM' "$bin/stuck-term" --record="$work/stuck.txt")
check "the stuck program ends with status 0" test "$status" = 0
check "its record names it" grep -q '^vgademo-input 1 program stuck ' "$work/stuck.txt"
check "its record holds the frames it showed" test "$(grep -c ' check ' "$work/stuck.txt")" -ge 10
check "no temporary file stays after the watchdog's end" test -z "$(ls -A "$work" | grep '^\.part-')"
"$bin/stuck-capture" --input "$work/stuck.txt" > /dev/null 2> "$work/err"; rc=$?
check "the stuck program's record replays up to its last frame" test "$rc" = 0

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
