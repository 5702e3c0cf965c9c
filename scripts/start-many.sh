#!/usr/bin/env bash
# Starts the window again and again under a virtual X server, half of the runs with a window
# manager (openbox) and half without, each with a fresh settings and data folder, and checks
# that every start reaches a shown window. A start that ends early is reported with its exit
# status and what it printed.
#   scripts/start-many.sh [COUNT] [BUILD_DIR]     (default 300 starts, build/)
set -uo pipefail
cd "$(dirname "$0")/.."
count="${1:-300}"
build="${2:-build}"
app="$build/src/app/waystation"
[ -x "$app" ] || { echo "start-many: $app is not built" >&2; exit 2; }
work="$(mktemp -d)"
display=120
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
xvfb="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

title="Waystation for A-Station"
# The id of the program's top-level window once it is mapped and viewable, else nothing.
shown_window() {
  local id
  id="$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title" 'index($0, t) && !w {w = $1} END {print w}')"
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" && echo "$id"
}

failed=0
with_wm=0
for ((i = 1; i <= count; i++)); do
  if ((i == count / 2 + 1)) && command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
    with_wm=1
  fi
  home="$work/run$i"
  mkdir -p "$home"
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CACHE_HOME="$home/cache" "$app" --flavour a >"$home/out.log" 2>&1 &
  pid=$!
  shown=""
  for _ in $(seq 300); do
    shown="$(shown_window)"
    [ -n "$shown" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$shown" ]; then
    failed=$((failed + 1))
    if kill -0 "$pid" 2>/dev/null; then
      echo "start $i (window manager: $with_wm): no window within 15 s"
      kill -9 "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    else
      wait "$pid"
      echo "start $i (window manager: $with_wm): ended early with status $?:"
      sed 's/^/  /' "$home/out.log"
    fi
  else
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # The next start must not find this one's window.
    for _ in $(seq 100); do [ -z "$(shown_window)" ] && break; sleep 0.05; done
  fi
  rm -rf "$home"
done
echo "start-many: $((count - failed)) of $count starts showed the window"
((failed == 0))
