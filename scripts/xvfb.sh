# Sourced by the scripts that need a virtual X server:
#
#   . scripts/xvfb.sh
#   start_xvfb 1280x1024 "$tmp" || exit 1   # sets $xvfb (its pid) and DISPLAY
#
# The server picks a display that is free and writes its number to fd 3
# (-displayfd), so that two scripts, or a script and a desktop, never meet
# on one display. DIR receives the number and the server's log.
start_xvfb() {  # SIZE DIR
  : > "$2/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3> "$2/display" 2> "$2/xvfb.log" &
  xvfb=$!
  local _
  for _ in $(seq 100); do
    grep -q '[0-9]' "$2/display" 2> /dev/null && break
    kill -0 "$xvfb" 2> /dev/null || break
    sleep 0.05
  done
  if ! grep -q '[0-9]' "$2/display" 2> /dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$2/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(tr -dc 0-9 < "$2/display")"
}
