#!/usr/bin/env bash
# Runs the device list cases that need real ports: a JACK server of our own with its dummy
# driver, against which the test starts and stops waystation-sim.
#   ports_jack.sh DEVICE_LISTS_TEST WAYSTATION_SIM
set -uo pipefail
test_program=$1
export WAYSTATION_SIM=$2
# A fixed name: JACK keeps at most 8 server names in shared memory (see e2e_jack.sh).
export JACK_DEFAULT_SERVER="waystation-ports"
work=$(mktemp -d)
source "$(dirname "$0")/../support/jack.sh"
start_jack 512
export WAYSTATION_JACKD_PID=$jackd_pid
# Only the cases that need the server; QtTest reports each one.
# A process of its own for the frozen server and for the killed one: libjack keeps state from a
# freeze that a later kill in the same process trips over at exit.
"$test_program" portAppearsWhileRunningJack rememberedPortComesAndGoesJack || exit 1
"$test_program" closingWithAFrozenServerJack || exit 1
"$test_program" serverKilledDuringGetAllJack
