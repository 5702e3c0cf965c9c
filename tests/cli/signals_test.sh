#!/usr/bin/env bash
# Ctrl+C and SIGTERM end every phase of set-all and get-all in order, on the emulated synthesizer:
# exit 1 naming the signal, the files each phase promises, and nothing written the stop forbade.
# usage: WAYSTATION_CLI=path/to/waystation-cli bash tests/cli/signals_test.sh
set -euo pipefail

cli="${WAYSTATION_CLI:?set WAYSTATION_CLI to the waystation-cli executable}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
# Slow cables, so that each read lasts long enough to be stopped in its middle.
export WAYSTATION_TEST_EMULATED_BYTE_US=25
. "$(dirname "$0")/checks.sh"

report_check() {
  python3 -c "import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if ($2) else 1)" "$1" \
    || fail "report check failed in $1: $2"
  pass
}

# A library that differs from the emulated synthesizer's memory in every program, so that Set
# Changed writes every pair.
run 0 get-all -o "$work/Synth.asa" --emulated
python3 - "$work/Synth.asa" "$work/Lib.asa" <<'EOF'
import sys
b = bytearray(open(sys.argv[1], "rb").read())
for slot in range(400):
    b[512 + 256 * slot + 128 + 10] ^= 1
open(sys.argv[2], "wb").write(b)
EOF

# stop SIGNAL LINE ARGS...: starts waystation-cli ARGS, sends SIGNAL once stderr holds LINE (the
# phase has begun), and requires that it ends within 10 s with exit 1 and the signal named.
stop() {
  local signal="$1" line="$2"
  shift 2
  "$cli" "$@" >"$work/out" 2>"$work/err" &
  local pid=$! waited=0
  until grep -qF -- "$line" "$work/err"; do
    kill -0 "$pid" 2>/dev/null || fail "waystation-cli $* ended before '$line'"
    waited=$((waited + 1))
    [ "$waited" -lt 600 ] || { kill -KILL "$pid"; fail "waystation-cli $* never printed '$line'"; }
    sleep 0.05
  done
  kill -s "$signal" "$pid"
  timeout 10 tail --pid="$pid" -f /dev/null || { kill -KILL "$pid"; fail "$* went on after $signal"; }
  local got=0
  wait "$pid" || got=$?
  [ "$got" -eq 1 ] || fail "waystation-cli $* stopped by $signal in '$line' exited $got, expected 1"
  pass
  err_has "stopped by SIG$signal"
}

for signal in INT TERM; do
  rm -f "$work"/*.json "$work/Backup.asa" "$work/Got.asa"

  # The backup: nothing written, no backup file.
  stop "$signal" "Backup: 40/400" set-all "$work/Lib.asa" --yes --emulated --backup "$work/Backup.asa" --report "$work/r.json"
  [ ! -e "$work/Backup.asa" ] || fail "a backup stopped by $signal left a backup file"; pass
  ! grep -q "Set All: " "$work/err" || fail "a backup stopped by $signal went on to write"; pass

  # Set Changed's read first: nothing written; the report says so.
  stop "$signal" "Read first: 40/400" set-all "$work/Lib.asa" --yes --changed --read-first --emulated --report "$work/read.json"
  report_check "$work/read.json" "len(d) == 400 and not any(e['state'] in ('sent', 'verified') for e in d)"

  # The writes: the report names what went, and what did not.
  stop "$signal" "Set All: 40/400" set-all "$work/Lib.asa" --yes --emulated --report "$work/write.json"
  report_check "$work/write.json" "d[0]['state'] == 'sent' and d[-1]['state'] != 'sent'"

  # The read back: every pair was sent; the verify stopped.
  stop "$signal" "Verify: 40/400" set-all "$work/Lib.asa" --yes --emulated --verify --report "$work/verify.json"
  err_has "Set All: 400 sent, "
  report_check "$work/verify.json" "all(e['state'] in ('sent', 'verified') for e in d) and d[-1]['state'] == 'sent'"

  # Get All: no library file, the report names what arrived.
  stop "$signal" "Get All: 40/400" get-all -o "$work/Got.asa" --emulated --report "$work/get.json"
  [ ! -e "$work/Got.asa" ] || fail "a Get All stopped by $signal wrote a library"; pass
  report_check "$work/get.json" "d[0]['state'] == 'received' and d[-1]['state'] != 'received'"
done

echo "signals_test: $checks passed, 0 failed"
