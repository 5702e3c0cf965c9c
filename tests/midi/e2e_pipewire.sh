#!/usr/bin/env bash
# End to end through PipeWire's JACK emulation (pw-jack), as most Linux desktops run it: a
# PipeWire of our own with its default dummy driver (cycles of 1024 frames at 48 kHz),
# waystation-sim at cable speed with an 80 ms store time as the synthesizer, waystation-cli as
# the editor. Every byte that travels is compared; the times against the cable's floor are
# printed, not judged (a shared machine keeps no time).
#
#   e2e_pipewire.sh WAYSTATION_CLI WAYSTATION_SIM TEST_SOURCE_DIR
set -uo pipefail
cli=$1
sim=$2
here=$3
examples="$here/../../examples"
work=$(mktemp -d)
source "$here/../support/e2e.sh"
export XDG_DATA_HOME="$work/data"
# A runtime folder and a session bus of our own: no user's PipeWire, and no other test's, is
# reached, and ours goes with the folder.
export XDG_RUNTIME_DIR="$work/run"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
unset PIPEWIRE_RUNTIME_DIR PIPEWIRE_REMOTE JACK_DEFAULT_SERVER
mkdir -m 700 "$XDG_RUNTIME_DIR"
source "$here/../support/jack.sh"
# PipeWire 0.3.65's libjack leaks every port it registered when its client closes (a JACK client
# of a few lines shows it too): the sanitizer build overlooks that library here.
printf 'leak:pipewire-0.3/jack/libjack.so\nleak:libpipewire-0.3.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp:print_suppressions=0"

dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/dbus.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$XDG_RUNTIME_DIR/bus" || { echo "dbus-daemon did not start"; cat "$work/dbus.log"; exit 1; }

# Starts PipeWire; sets pipewire_pid.
start_pipewire() {
  pipewire >>"$work/pipewire.log" 2>&1 &
  pipewire_pid=$!
  pids+=("$pipewire_pid")
  if ! wait_for 20 timeout 5 pw-jack jack_lsp; then
    echo "pipewire did not start:"
    cat "$work/pipewire.log"
    exit 1
  fi
}
# True when PipeWire has an input and an output named like $1.
pw_has_ports() { [ "$(timeout 5 pw-jack jack_lsp | grep -c "$1")" -ge 2 ]; }
# Seconds since $1 (an $EPOCHREALTIME), and that against a floor of $2 seconds.
figure() { "$python" -c "t = $EPOCHREALTIME - $1; print(f'{t:.2f} s, floor $2 s, ratio {t / $2:.3f}')"; }

start_pipewire
check "PipeWire runs cycles of 1024 frames" test "$(timeout 5 pw-jack jack_bufsize)" = 1024

"$cli" get-all -o "$work/ref.asa" --emulated 2>/dev/null
cp "$work/ref.asa" "$work/synth.asa"
pw-jack "$sim" --port-name "WS Sim" --cable-speed --store-time 80 --memory "$work/synth.asa" >"$work/sim.log" 2>&1 &
sim_pid=$!
pids+=("$sim_pid")
wait_for 20 pw_has_ports "WS Sim" || { echo "waystation-sim did not start"; cat "$work/sim.log"; exit 1; }
ports=(--in "WS Sim" --out "WS Sim")

# PipeWire names a second client of a name NAME-<id>: the simulator's output is on one.
timeout 5 pw-jack jack_lsp >"$work/ports.txt"
check "PipeWire numbers the simulator's second client" grep -qE "^waystation-sim-[0-9]+:WS Sim$" "$work/ports.txt"

start=$EPOCHREALTIME
check "get-all through PipeWire" pw-jack "$cli" get-all -o "$work/pw.asa" "${ports[@]}"
echo "Get All through PipeWire (1024 frames): $(figure "$start" 18.28)"
check "get-all bytes" cmp "$work/ref.asa" "$work/pw.asa"

pad="$examples/Warm Pad.syx"
check "set-program through PipeWire" pw-jack "$cli" set-program 300 "$pad" "${ports[@]}"
check "get-program through PipeWire" pw-jack "$cli" get-program 300 -o "$work/p300.syx" "${ports[@]}"
check "program bytes" cmp "$pad" "$work/p300.syx"

rotated_library "$work/ref.asa" "$work/shuffled.asa"
start=$EPOCHREALTIME
check "set-all --verify through PipeWire" pw-jack "$cli" set-all "$work/shuffled.asa" --yes --verify "${ports[@]}" 2>"$work/set-all.err"
echo "Set All with verify through PipeWire (1024 frames): $(figure "$start" 51.46)"
check "set-all verified all 400" grep -qE "^Set All: 400 sent, 400 verified( \(.*\))?$" "$work/set-all.err"
check "set-all sounds stored" same_sounds "$work/shuffled.asa" "$work/synth.asa"

# Behind a transport that loses every 50th message, the dumps lost are sent again: the echo
# hears our output under PipeWire's client names.
WAYSTATION_TEST_LOSE_EVERY=50 pw-jack "$cli" set-all "$work/ref.asa" --yes "${ports[@]}" 2>"$work/lossy.err"
check "set-all through a lossy transport exits 0" test $? -eq 0
check "the echo heard what went out and what did not" \
  grep -qE "^Set All: 400 sent \(([4-9]|[1-9][0-9]) dumps sent again, unheard the first time\)$" "$work/lossy.err"
check "set-all through a lossy transport stored every sound" same_sounds "$work/ref.asa" "$work/synth.asa"

# PipeWire freezes during Get All: the requests asked ahead are asked again into the silence,
# and the command ends within its --timeout and a second, naming where it stopped.
pw-jack "$cli" get-all -o "$work/frozen.asa" "${ports[@]}" --timeout 2 2>"$work/frozen.err" &
getall_pid=$!
pids+=("$getall_pid")
wait_for 60 grep -q "Get All: [1-9][0-9]*/400" "$work/frozen.err"
kill -STOP "$pipewire_pid"
if ended_within "$getall_pid" 3; then
  check "get-all exits 1 in $took s when PipeWire freezes" test "$ended_with" -eq 1
  check "get-all names the program it stopped at" \
    grep -qE "Get All stopped at program [0-9]+: no reply from the synthesizer" "$work/frozen.err"
else
  check "get-all ends within 3 s when PipeWire freezes (took ${took:-more})" false
fi
kill -CONT "$pipewire_pid"
check "no library is written by a Get All that stopped" test ! -e "$work/frozen.asa"
wait_for 20 pw_has_ports "WS Sim" || echo "waystation-sim is not back after PipeWire froze"

# PipeWire dies during Set All: its libjack tells no client, but the command ends within its
# --timeout and a second, counting as sent only what went out, and waystation-sim exits 1.
pw-jack "$cli" set-all "$work/shuffled.asa" --yes "${ports[@]}" --timeout 2 --report "$work/dead.json" 2>"$work/dead.err" &
setall_pid=$!
pids+=("$setall_pid")
wait_for 60 grep -q "Set All: 120/400" "$work/dead.err"
kill -9 "$pipewire_pid"
if ended_within "$setall_pid" 3; then
  check "set-all exits 1 in $took s when PipeWire dies" test "$ended_with" -eq 1
  check "set-all names what was sent" \
    grep -qE "Set All stopped at programs [0-9]+ and [0-9]+: .*; programs 100–[0-9]+ were sent" "$work/dead.err"
  first=$(grep -oE "stopped at programs [0-9]+" "$work/dead.err" | grep -oE "[0-9]+$")
  check "what set-all reports sent is what the synthesizer stored" \
    sent_was_stored "$work/synth.asa" "$work/dead.json" "${first:-0}"
else
  check "set-all ends within 3 s when PipeWire dies (took ${took:-more})" false
fi
if ended_within "$sim_pid" 2; then
  check "waystation-sim exits 1 when PipeWire dies" test "$ended_with" -eq 1
  check "waystation-sim says the server stopped" grep -q "the MIDI server stopped" "$work/sim.log"
else
  check "waystation-sim exits within 2 s when PipeWire dies" false
fi

checks_passed
