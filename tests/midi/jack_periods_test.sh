#!/usr/bin/env bash
# Set All over JACK at periods of 64, 256 and 1024 frames to waystation-sim at cable speed with
# an 80 ms store time: every one of the 400 programs is stored. JACK hands a message on up to a
# period late, so a pause counted from the wire clock alone would lose dumps. The three servers
# run at once (a Set All takes about 33 s).
#
#   jack_periods_test.sh WAYSTATION_CLI WAYSTATION_SIM
set -uo pipefail
cli=$1
sim=$2
periods=(${PERIODS:-64 256 1024})
work=$(mktemp -d)
source "$(dirname "$0")/../support/jack.sh"
source "$(dirname "$0")/../support/e2e.sh"

# Fixed server names: JACK reclaims a registry entry only for a server of the same name.
server() { echo "waystation-period-$1"; }
sim_ready() { [ "$(JACK_DEFAULT_SERVER=$(server "$1") timeout 5 jack_lsp | grep -c "WS Sim")" -ge 2 ]; }

# A library unlike the synthesizer's memory: its programs rotated by seven.
"$cli" get-all -o "$work/synth.asa" --emulated 2>/dev/null || { echo "get-all from the emulated synthesizer failed"; exit 1; }
rotated_library "$work/synth.asa" "$work/sent.asa"

for p in "${periods[@]}"; do
  export JACK_DEFAULT_SERVER
  JACK_DEFAULT_SERVER=$(server "$p")
  start_jack "$p" --sync
  "$sim" --port-name "WS Sim" --cable-speed --store-time 80 --memory "$work/stored-$p.asa" >"$work/sim-$p.log" 2>&1 &
  pids+=($!)
  wait_for 20 sim_ready "$p" || { echo "waystation-sim (period $p) did not start"; cat "$work/sim-$p.log"; exit 1; }
done

setall=()
for p in "${periods[@]}"; do
  JACK_DEFAULT_SERVER=$(server "$p") "$cli" set-all "$work/sent.asa" --yes --in "WS Sim" --out "WS Sim" \
    >"$work/set-all-$p.out" 2>&1 &
  setall+=($!)
  pids+=($!)
  # One command at a time looks the ports up: the next starts once this one has opened its own
  # (or ended).
  wait_for 30 bash -c "grep -q '^waystation-cli: input' '$work/set-all-$p.out' || ! kill -0 $!"
done

failed=0
for i in "${!periods[@]}"; do
  p=${periods[i]}
  if ! wait "${setall[i]}"; then
    echo "FAILED: set-all at period $p"
    cat "$work/set-all-$p.out"
    JACK_DEFAULT_SERVER=$(server "$p") "$cli" ports
    failed=1
    continue
  fi
  if "$python" - "$work/sent.asa" "$work/stored-$p.asa" <<'PY'; then
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
params = lambda lib: [lib[512 + 256 * i + 128:768 + 256 * i] for i in range(400)]
lost = [s + 100 for s, (x, y) in enumerate(zip(params(a), params(b))) if x != y]
if lost:
    print(f"{len(lost)} programs not stored:", lost[:20], file=sys.stderr)
sys.exit(1 if lost else 0)
PY
    echo "ok: period $p stored all 400"
  else
    echo "FAILED: period $p"
    failed=1
  fi
done
exit $failed
