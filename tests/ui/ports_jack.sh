#!/usr/bin/env bash
# Runs the device list cases that need real ports: a JACK server of our own with its dummy
# driver, against which the test starts and stops waystation-sim.
#   ports_jack.sh DEVICE_LISTS_TEST WAYSTATION_SIM
set -uo pipefail
test_program=$1
export WAYSTATION_SIM=$2
# A fixed name: JACK keeps at most 8 server names in shared memory (see e2e_jack.sh).
export JACK_DEFAULT_SERVER="waystation-ports"
export JACK_NO_AUDIO_RESERVATION=1
work=$(mktemp -d)
jackd --no-realtime -t 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
export WAYSTATION_JACKD_PID=$jackd_pid
trap 'kill "$jackd_pid" 2>/dev/null; wait "$jackd_pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
if ! jack_lsp >/dev/null 2>&1; then
  echo "jackd did not start:"
  cat "$work/jackd.log"
  exit 1
fi
# Only the cases that need the server; QtTest reports each one.
# A process of its own for the frozen server and for the killed one: libjack keeps state from a
# freeze that a later kill in the same process trips over at exit.
"$test_program" portAppearsWhileRunningJack rememberedPortComesAndGoesJack || exit 1
"$test_program" closingWithAFrozenServerJack || exit 1
"$test_program" serverKilledDuringGetAllJack
