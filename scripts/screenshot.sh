#!/usr/bin/env bash
# Starts the window under a virtual X server and saves it as a PNG:
#   scripts/screenshot.sh [OUT.png] [--flavour a|k]
# A light window manager (openbox) runs on the virtual screen; the window is also saved with its
# frame, the title bar showing the program's icon, as main-window-desktop.png beside OUT.
# Also saves the dialogs (flavour question, splash, about boxes, "Set All" and "Update Sorting"
# warnings) and the program list (after a Get All from the emulated synthesizer, sorted, with its
# context menu), the Sounds window, a Set All with its backup and verify under way, the window, the Sounds window and a dialog in the dark theme
# (dark-*.png), the explorer's windows (explore-*.png) and the window with its value boxes at pixel ratios 1 and 2 and on a 1366 x 768
# screen beside it when the picture tools are built. Builds the release configuration first unless
# WAYSTATION_BUILD_DIR names a build to use.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-screenshots/main-window.png}"
flavour="${2:-a}"
build="${WAYSTATION_BUILD_DIR:-build}"
if [ -z "${WAYSTATION_BUILD_DIR:-}" ]; then
  scripts/setup.sh
  scripts/build.sh release >/dev/null
fi
mkdir -p "$(dirname "$out")"

# A free display number and settings and data folders of our own, so the user's settings, sound
# database and recovery files stay untouched.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
config="$(mktemp -d)"
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
wm=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT
export DISPLAY=":$display" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$config/data" XDG_STATE_HOME="$config/state"
export QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # openbox owns the screen once it has set its supporting-window property.
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
fi

"$build/src/app/waystation" --flavour "$flavour" >/dev/null 2>&1 &
app=$!
title="Waystation for A-Station"
[ "$flavour" = k ] && title="Waystation for K-Station"
window=""
for _ in $(seq 100); do
  # awk reads to the end: leaving early would end xwininfo with SIGPIPE and the script with it.
  window="$(xwininfo -root -tree 2>/dev/null |
    awk -v t="\"$title\"" 'index($0, t) && /1018x739/ && !w {w = $1} END {print w}')"
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "screenshot: the window did not appear" >&2
  exit 1
fi
sleep 0.5  # let it paint
import -window "$window" "$out"
echo "saved $out"
if [ -n "$wm" ]; then
  # openbox puts the window into frame windows of its own: the outermost, a child of the root
  # window, has the title bar.
  root="$(xwininfo -root | awk '/Window id:/ {print $4}')"
  # The window can show before openbox has put it into its frame.
  for _ in $(seq 50); do
    [ "$(xwininfo -children -id "$window" | awk '/Parent window id:/ {print $4}')" != "$root" ] && break
    sleep 0.1
  done
  frame="$window"
  while parent="$(xwininfo -children -id "$frame" | awk '/Parent window id:/ {print $4}')" &&
        [ -n "$parent" ] && [ "$parent" != "$root" ]; do
    frame="$parent"
  done
  framed="$(dirname "$out")/main-window-desktop.png"
  import -window "$frame" "$framed"
  echo "saved $framed"
fi

for shots in ui_dialog_shots ui_list_shots ui_live_shots ui_rowstate_shots ui_save_shots sounds_shots ui_progress_shots \
             ui_synth_shots ui_explore_shots ui_play_shots ui_naming_shots; do
  if [ -x "$build/tools/screenshots/$shots" ]; then
    "$build/tools/screenshots/$shots" "$(dirname "$out")"
  fi
done

# The window with its value boxes at pixel ratios 1 and 2, and on a 1366 x 768 laptop screen
# where its content scrolls.
shots="$build/tools/screenshots/ui_window_shots"
screens="$PWD/tests/ui/support/screens"
if [ -x "$shots" ]; then
  QT_QPA_PLATFORM="offscreen:configfile=$screens/desktop.json" "$shots" "$(dirname "$out")" main-window-ratio1
  QT_QPA_PLATFORM="offscreen:configfile=$screens/desktop-4k.json" QT_SCALE_FACTOR=2 \
    "$shots" "$(dirname "$out")" main-window-ratio2
  QT_QPA_PLATFORM="offscreen:configfile=$screens/laptop.json" "$shots" "$(dirname "$out")" main-window-1366x768
fi
