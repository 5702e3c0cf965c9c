#!/usr/bin/env bash
# The X display refuses the program's connection once (a loaded X server does now and then): the
# platform plugin gives up, and the program starts itself again instead of aborting. A small
# proxy in front of a virtual X server closes the chosen connection at once.
#   refused_display.sh WAYSTATION
set -uo pipefail
app=$1
work=$(mktemp -d)
real=160
while [ -e "/tmp/.X11-unix/X$real" ] || [ -e "/tmp/.X$real-lock" ]; do real=$((real + 1)); done
proxy=$((real + 1))
while [ -e "/tmp/.X11-unix/X$proxy" ] || [ -e "/tmp/.X$proxy-lock" ]; do proxy=$((proxy + 1)); done
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -f "/tmp/.X11-unix/X$proxy"
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb ":$real" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do DISPLAY=":$real" xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

# Connection 1 is the program's own check that the display is up and is let through; connection
# 2 is the platform plugin's and is closed unanswered; every later one is let through. The proxy
# passes bytes only, so the program is asked not to hand shared memory over the socket.
/usr/bin/python3 - "$real" "$proxy" <<'PY' &
import os, socket, sys, threading
real, proxy = sys.argv[1], sys.argv[2]
path = f"/tmp/.X11-unix/X{proxy}"
server = socket.socket(socket.AF_UNIX)
server.bind(path)
server.listen(16)
def pump(a, b):
    try:
        while data := a.recv(65536):
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
count = 0
while True:
    client, _ = server.accept()
    count += 1
    if count == 2:
        client.close()
        continue
    upstream = socket.socket(socket.AF_UNIX)
    upstream.connect(f"/tmp/.X11-unix/X{real}")
    threading.Thread(target=pump, args=(client, upstream), daemon=True).start()
    threading.Thread(target=pump, args=(upstream, client), daemon=True).start()
PY
pids+=($!)
for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$proxy" ] && break; sleep 0.1; done

XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" \
  DISPLAY=":$proxy" QT_QPA_PLATFORM=xcb QT_XCB_NO_MITSHM=1 "$app" --flavour a >"$work/out.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
for _ in $(seq 300); do
  if DISPLAY=":$real" xwininfo -root -tree 2>/dev/null | grep -q '"Waystation for A-Station'; then
    if grep -q "could not connect to display" "$work/out.log"; then
      echo "ok: the refused connection was followed by a new start and the window"
      exit 0
    fi
    echo "FAILED: the window appeared but the refusal never happened:"
    cat "$work/out.log"
    exit 1
  fi
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "FAILED: the program ended without a window:"
    cat "$work/out.log"
    exit 1
  fi
  sleep 0.1
done
echo "FAILED: no window within 30 s:"; cat "$work/out.log"
exit 1
