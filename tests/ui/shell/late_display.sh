#!/usr/bin/env bash
# The X display comes up a moment after the program starts (a loaded or still starting X
# server): the program waits for it and shows its window instead of aborting.
#   late_display.sh WAYSTATION
set -uo pipefail
app=$1
display=150
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
"$app" --flavour a >"$work/out.log" 2>&1 &
pid=$!
sleep 1
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 300); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Waystation for A-Station'; then
    echo "ok: the window appeared once the display came up"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "FAILED: the program ended without a window:"
    cat "$work/out.log"
    exit 1
  fi
  sleep 0.1
done
echo "FAILED: no window within 30 s"
exit 1
