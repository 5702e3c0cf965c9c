#!/usr/bin/env bash
# Runs the device list cases that need real ports: a JACK server of our own with its dummy
# driver, against which the test starts and stops waystation-sim.
#   ports_jack.sh DEVICE_LISTS_TEST WAYSTATION_SIM
set -uo pipefail
test_program=$1
export WAYSTATION_SIM=$2
# A fixed name: JACK keeps at most 8 server names in shared memory (see e2e_jack.sh).
export JACK_DEFAULT_SERVER="${WAYSTATION_PORTS_SERVER:-waystation-ports}"
# A case that hangs ends with its stacks (QtTest prints them) instead of at ctest's timeout.
export QTEST_FUNCTION_TIMEOUT=90000
work=$(mktemp -d)
source "$(dirname "$0")/../../support/jack.sh"

# Runs the cases named on a server of their own, each in a process of its own: a server that
# was frozen and thawed, killed, or left with clients of an ended process is not the next
# one's, and libjack keeps state from a freeze that a later kill in the same process trips
# over at exit.
on_new_server() {
  [ -n "${jackd_pid:-}" ] && stop_jack
  start_jack 512
  export WAYSTATION_JACKD_PID=$jackd_pid
  "$test_program" "$@"
}
on_new_server portAppearsWhileRunningJack rememberedPortComesAndGoesJack || exit 1
on_new_server failedListingKeepsTheConnectionJack || exit 1
on_new_server closingWithAFrozenServerJack || exit 1
on_new_server startingWithAFrozenServerJack || exit 1
on_new_server serverKilledDuringGetAllJack
