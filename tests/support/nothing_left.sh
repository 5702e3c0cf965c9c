#!/usr/bin/env bash
# After the tests that start JACK and PipeWire servers: none of their servers is left in JACK's
# table of servers (8 entries for the whole machine) or in /dev/shm, and no process of theirs
# still runs. What is left is said; an entry of a server that no longer runs, and its files, are
# cleared too (by starting the server once more and stopping it), so that the machine's next run
# starts clean. The check fails all the same.
#   nothing_left.sh WAYSTATION_SIM
set -uo pipefail
sim=$1
uid=$(id -u)
# The names the tests give their servers (e2e_jack.sh, ports_jack.sh, midi_on_jack,
# jack_periods_test.sh, jalv_sim_e2e.sh).
servers=("${WAYSTATION_E2E_SERVER:-waystation-e2e}" "${WAYSTATION_PORTS_SERVER:-waystation-ports}"
  waystation-threads waystation-period-64 waystation-period-256 waystation-period-1024 waystation-recall-e2e)
left=0
say() {
  echo "left behind: $*"
  left=1
}

registry=/dev/shm/jack-shm-registry
work=$(mktemp -d)
source "$(dirname "$0")/jack.sh"
for name in "${servers[@]}"; do
  if [ -e "$registry" ] && strings "$registry" | grep -qxF "jack-$uid:$name:"; then
    say "JACK's table of servers holds $name"
    if ! pgrep -f -- "jackd .*-n $name " >/dev/null; then
      export JACK_DEFAULT_SERVER=$name
      start_jack 512
      stop_jack
    fi
  fi
  for file in /dev/shm/jack_sem."${uid}_${name}"_* /dev/shm/jack_"${name}"_*; do
    [ -e "$file" ] && say "$file"
  done
  pgrep -f -- "jackd .*-n $name " >/dev/null && say "a JACK server called $name runs: $(pgrep -a -f -- "jackd .*-n $name ")"
done
# The simulator, the independent peer and the table filler run only in these tests.
for pattern in "^$sim" "jack_peer.py" "fill_jack_clients.py"; do
  pgrep -f -- "$pattern" >/dev/null && say "$(pgrep -a -f -- "$pattern")"
done
# A PipeWire (and its session bus) of a test lives in a runtime folder in the test's scratch
# folder.
for pid in $(pgrep -x pipewire) $(pgrep -x dbus-daemon); do
  runtime=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n 's/^XDG_RUNTIME_DIR=//p')
  case "$runtime" in
    */tmp.*/run) say "$(ps -o pid=,args= -p "$pid") (runtime folder $runtime)" ;;
  esac
done
[ "$left" -eq 0 ] && echo "nothing left behind by the JACK and PipeWire tests"
exit "$left"
