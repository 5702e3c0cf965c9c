#!/usr/bin/env bash
# Set All over JACK (dummy driver, 256 frames at 48 kHz: a 5.33 ms period) to waystation-sim at
# cable speed with an 80 ms store time: the time the command takes against 200 x (270-byte dump
# + 80 ms) = 33.28 s, and how many programs the simulator stored.
#   jack_set_all.sh WAYSTATION_CLI WAYSTATION_SIM
set -uo pipefail
cli=$1
sim=$2
work=$(mktemp -d)
export JACK_DEFAULT_SERVER=waystation-bench
source "$(dirname "$0")/../../tests/support/jack.sh"
source "$(dirname "$0")/../../tests/support/e2e.sh"
start_jack 256 --sync
"$cli" get-all -o "$work/synth.asa" --emulated 2>/dev/null
rotated_library "$work/synth.asa" "$work/sent.asa"
"$sim" --port-name "WS Bench" --cable-speed --store-time 80 --memory "$work/stored.asa" >"$work/sim.log" 2>&1 &
pids+=($!)
wait_for 20 jack_has_ports "WS Bench" || { echo "waystation-sim did not start"; cat "$work/sim.log"; exit 1; }
start=$EPOCHREALTIME
"$cli" set-all "$work/sent.asa" --yes --in "WS Bench" --out "WS Bench" 2>"$work/set-all.err" || { cat "$work/set-all.err"; exit 1; }
took=$(python3 -c "print($EPOCHREALTIME - $start)")
python3 - "$work/sent.asa" "$work/stored.asa" "$took" <<'PY'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
took = float(sys.argv[3])
lost = sum(a[640 + 256 * s:768 + 256 * s] != b[640 + 256 * s:768 + 256 * s] for s in range(400))
print(f"Set All over JACK (5.33 ms period): {took:.2f} s, floor 33.28 s, ratio {took / 33.28:.4f} "
      f"(target <= 1.05), {400 - lost} of 400 programs stored")
PY
