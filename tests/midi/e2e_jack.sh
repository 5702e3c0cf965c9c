#!/usr/bin/env bash
# End to end over real MIDI ports: a JACK server with its dummy driver (no sound hardware),
# waystation-sim and an independent peer written on the JACK client library as synthesizers,
# waystation-cli as the editor. Every byte that travels is compared.
#
#   e2e_jack.sh WAYSTATION_CLI WAYSTATION_SIM TEST_SOURCE_DIR
set -uo pipefail
cli=$1
sim=$2
here=$3
examples="$here/../../examples"
work=$(mktemp -d)
source "$here/../support/e2e.sh"
# What the tool keeps (programs written over) goes here, not into the user's data folder.
export XDG_DATA_HOME="$work/data"
# A server of our own, so that a user's JACK is left alone. The name is fixed: JACK keeps a
# registry of at most 8 server names in shared memory and reclaims an entry only for a new
# server of the same name, so a name per run would fill it after a few killed servers. Two runs
# at once on one machine (two checkouts) give each its own WAYSTATION_E2E_SERVER.
export JACK_DEFAULT_SERVER="${WAYSTATION_E2E_SERVER:-waystation-e2e}"
source "$here/../support/jack.sh"

# The server waits for every client in each cycle (--sync), so a client the busy machine
# schedules late delays the cycle instead of losing its events.
start_jack 512 --sync

"$sim" --port-name "WS Sim" --memory "$work/synth.asa" >"$work/sim.log" 2>&1 &
sim_pid=$!
pids+=("$sim_pid")
wait_for 20 jack_has_ports "WS Sim" || { echo "waystation-sim did not start"; cat "$work/sim.log"; exit 1; }
ports=(--in "WS Sim" --out "WS Sim")

# Get All over JACK gives the same library as the in-process emulator.
"$cli" get-all -o "$work/ref.asa" --emulated 2>/dev/null
check "get-all over JACK" "$cli" get-all -o "$work/jack.asa" "${ports[@]}"
check "get-all bytes" cmp "$work/ref.asa" "$work/jack.asa"

# A server that makes no client for a while (its client table full, as on a machine with many
# JACK programs): a command that cannot list the ports asks again until it can, then works.
jack_log="$work/jackd-$JACK_DEFAULT_SERVER.log"
"$python" "$here/../support/fill_jack_clients.py" "$work/full" >"$work/filler.log" 2>&1 &
filler_pid=$!
pids+=("$filler_pid")
wait_for 60 test -s "$work/full" || { echo "the client table did not fill"; cat "$work/filler.log"; }
refused=$(grep -c "Cannot create new client" "$jack_log")
"$cli" get-globals -o "$work/crowded.syx" "${ports[@]}" 2>"$work/crowded.err" &
crowded_pid=$!
pids+=("$crowded_pid")
check "a command started on a full client table is refused a client" \
  wait_for 20 bash -c "(( \$(grep -c 'Cannot create new client' '$jack_log') > $refused ))"
kill -USR1 "$filler_pid"
if ended_within "$crowded_pid" 30; then
  check "get-globals waits out the full table and succeeds" test "$ended_with" -eq 0
  [ "$ended_with" -eq 0 ] || cat "$work/crowded.err"
else
  check "get-globals ends within 30 s of the table freeing (took ${took:-more})" false
fi
# The filler closes the rest of its clients, which takes the server a few seconds.
kill "$filler_pid"
ended_within "$filler_pid" 60 || echo "the filler did not end within 60 s"
wait_for 60 jack_has_ports "WS Sim" || echo "the server did not answer after the filler ended"

# Single programs, the current sound and the globals, there and back.
pad="$examples/Warm Pad.syx"
check "set-program" "$cli" set-program 300 "$pad" "${ports[@]}"
check "get-program" "$cli" get-program 300 -o "$work/p300.syx" "${ports[@]}"
check "program bytes" cmp "$pad" "$work/p300.syx"
check "the synthesizer saved its memory" test -s "$work/synth.asa"
check "set-current" "$cli" set-current "$pad" "${ports[@]}"
check "get-current" "$cli" get-current -o "$work/current.syx" "${ports[@]}"
check "current sound bytes" cmp "$pad" "$work/current.syx"
check "get-globals" "$cli" get-globals -o "$work/g.syx" "${ports[@]}"
"$python" - "$work/g.syx" "$work/g2.syx" <<'EOF'
import sys
g = bytearray(open(sys.argv[1], "rb").read())
g[13 + 3] = (g[13 + 3] + 5) % 128   # MIDI channel in
g[13 + 200] = 0x55                  # a byte without a control travels too
open(sys.argv[2], "wb").write(g)
EOF
check "set-globals" "$cli" set-globals "$work/g2.syx" "${ports[@]}"
check "get-globals again" "$cli" get-globals -o "$work/g3.syx" "${ports[@]}"
check "globals bytes" cmp "$work/g2.syx" "$work/g3.syx"

# Set All of a shuffled library, backed up first and read back after; then Get All brings back
# exactly its sounds.
rotated_library "$work/jack.asa" "$work/shuffled.asa"
cp "$work/synth.asa" "$work/synth-before.asa"
check "set-all --backup --verify" "$cli" set-all "$work/shuffled.asa" --yes --backup "$work/backup.asa" --verify "${ports[@]}"
check "the backup holds the memory before Set All" same_sounds "$work/synth-before.asa" "$work/backup.asa"
check "get-all after set-all" "$cli" get-all -o "$work/back.asa" "${ports[@]}"
check "set-all sounds arrived" same_sounds "$work/shuffled.asa" "$work/back.asa"
check "set-all sounds stored" same_sounds "$work/shuffled.asa" "$work/synth.asa"
check "compare finds the library the synthesizer holds the same" \
  "$cli" compare "$work/shuffled.asa" "${ports[@]}"
"$cli" compare "$work/jack.asa" "${ports[@]}" >"$work/compare.out" 2>/dev/null
check "compare exits 1 for a library the synthesizer does not hold" test $? -eq 1
check "compare names the programs that differ" grep -q "^100 differs" "$work/compare.out"

# Writing only what changed, at the cable's pace: after a Get All the record knows what the
# synthesizer holds; three programs changed in the library are listed by compare and written by
# set-all --changed as at most three pairs, in under a quarter of a whole Set All with verify
# (at cable speed 200 pairs of 86.4 ms each and 80 ms to store, then 200 read back: 51 s).
"$sim" --port-name "WS Cable" --cable-speed --memory "$work/cable.asa" >"$work/cable.log" 2>&1 &
pids+=($!)
wait_for 20 jack_has_ports "WS Cable" || { echo "waystation-sim (cable speed) did not start"; cat "$work/cable.log"; }
cable=(--in "WS Cable" --out "WS Cable")
check "get-all at cable speed" "$cli" get-all -o "$work/cable-lib.asa" "${cable[@]}"
"$python" - "$work/cable-lib.asa" <<'EOF'
import sys
p = sys.argv[1]
b = bytearray(open(p, "rb").read())
for number in (107, 250, 431):
    at = 512 + 256 * (number - 100) + 128 + 10
    b[at] = (b[at] + 1) % 128
open(p, "wb").write(b)
EOF
"$cli" compare "$work/cable-lib.asa" --record --out "WS Cable" >"$work/cable-compare.out" 2>/dev/null
check "compare --record exits 1 for three changed programs" test $? -eq 1
check "compare --record lists the three" grep -qx "397 same, 3 differ: 107, 250, 431" "$work/cable-compare.out"
started=$(date +%s.%N)
"$cli" set-all "$work/cable-lib.asa" --yes --changed --verify "${cable[@]}" 2>"$work/cable-changed.err"
changed_status=$?
took=$("$python" -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.2f}')" "$started" "$(date +%s.%N)")
echo "set-all --changed --verify of 3 programs took $took s"
check "set-all --changed --verify exits 0" test "$changed_status" -eq 0
check "set-all --changed writes the three pairs" grep -qx "Set Changed wrote 3 pairs: 106–107, 250–251, 430–431" "$work/cable-changed.err"
check "set-all --changed verifies only what it wrote" grep -qx "Verify: all 6 programs match what was sent" "$work/cable-changed.err"
check "set-all --changed takes under a quarter of a whole Set All with verify ($took s < 12.8 s)" \
  "$python" -c "import sys; sys.exit(0 if float(sys.argv[1]) < 12.8 else 1)" "$took"
"$cli" compare "$work/cable-lib.asa" "${cable[@]}" >"$work/cable-compare2.out" 2>/dev/null
check "compare reading the synthesizer exits 0 after the write" test $? -eq 0
check "the synthesizer stored the three" same_sounds "$work/cable-lib.asa" "$work/cable.asa"

# A synthesizer that falls silent: Get All says where it stopped, writes nothing, exits 1.
"$sim" --port-name "WS Mute" --answer-limit 11 >"$work/mute.log" 2>&1 &
pids+=($!)
wait_for 20 jack_has_ports "WS Mute" || { echo "waystation-sim (mute) did not start"; cat "$work/mute.log"; }
"$cli" get-all -o "$work/mute.asa" --in "WS Mute" --out "WS Mute" --timeout 1 --report "$work/mute.json" 2>"$work/mute.err"
check "stall exits 1" test $? -eq 1
check "stall names the program" grep -q "Get All stopped at program 120: no reply from the synthesizer" "$work/mute.err"
check "stall writes no library" test ! -e "$work/mute.asa"
check "stall sums up what is missing" grep -qE "^Get All: 20 received, .*380 missing$" "$work/mute.err"
check "stall reports the missing programs" "$python" -c "
import json, sys
d = json.load(open(sys.argv[1]))
missing = [e['program'] for e in d if e['state'] == 'missing']
sys.exit(0 if missing == list(range(120, 500)) and len(d) == 400 else 1)" "$work/mute.json"
# A backup that cannot be fetched stops Set All before anything is written.
"$cli" set-all "$work/shuffled.asa" --yes --backup "$work/mute-backup.asa" --in "WS Mute" --out "WS Mute" \
  --timeout 1 2>"$work/mute-setall.err"
check "failed backup exits 1" test $? -eq 1
check "failed backup says nothing was written" grep -q "backup failed, nothing was written" "$work/mute-setall.err"
check "failed backup sends no program" bash -c "! grep -q '^Set All' '$work/mute-setall.err'"
check "failed backup keeps no file" test ! -e "$work/mute-backup.asa"

# Lost requests are asked again: the pair request 5 once, 60 twice in a row.
"$sim" --port-name "WS Lossy" --ignore-requests 5,60,61 >"$work/lossy.log" 2>&1 &
pids+=($!)
wait_for 20 jack_has_ports "WS Lossy" || { echo "waystation-sim (lossy) did not start"; cat "$work/lossy.log"; }
check "get-all with lost requests" "$cli" get-all -o "$work/lossy.asa" --in "WS Lossy" --out "WS Lossy"
check "get-all with lost requests brings every program" cmp "$work/ref.asa" "$work/lossy.asa"

# A synthesizer that stores one program wrongly: verify names exactly that one.
"$sim" --port-name "WS Faulty" --wrong-store 223 >"$work/faulty.log" 2>&1 &
pids+=($!)
wait_for 20 jack_has_ports "WS Faulty" || { echo "waystation-sim (faulty) did not start"; cat "$work/faulty.log"; }
"$cli" set-all "$work/shuffled.asa" --yes --verify --in "WS Faulty" --out "WS Faulty" 2>"$work/faulty.err"
check "verify on a faulty synthesizer exits 1" test $? -eq 1
check "verify names the program stored wrongly" grep -q "Verify: program 223 differs from what was sent$" "$work/faulty.err"

# The independent peer: Get All from it, then a program into it; its log shows the bytes.
"$python" "$here/jack_peer.py" "$work/peer.log" >"$work/peer.out" 2>&1 &
peer_pid=$!
pids+=("$peer_pid")
wait_for 20 jack_has_ports "py-synth" || { echo "the peer did not start"; cat "$work/peer.out"; }
check "get-all from the peer" "$cli" get-all -o "$work/peer.asa" --in py-synth --out py-synth
check "set-program into the peer" "$cli" set-program 123 "$pad" --in py-synth --out py-synth
kill "$peer_pid"
wait "$peer_pid"
peer_bytes() {
  "$python" - "$work/peer.asa" "$work/peer.log" "$pad" <<'EOF'
import sys
lib, log, pad = open(sys.argv[1], "rb").read(), open(sys.argv[2]).read().split(), open(sys.argv[3], "rb").read()
head = bytes([0xF0, 0x00, 0x20, 0x29, 0x01, 0x40, 0x7F])
ok = lib[256:512] == bytes((i * 5 + 1) % 128 for i in range(256))
for s in range(400):
    ok &= lib[512 + 256 * s + 128:768 + 256 * s] == bytes(((s + 100) * 7 + i * 3) % 128 for i in range(128))
expected = [head + bytes([0x43, 0, 8, 6, 0, 0, 0xF7])]
expected += [head + bytes([0x42, 0, 8, 6, s // 100 + 1, s % 100, 0xF7]) for s in range(0, 400, 2)]
expected += [head + bytes([0x41, 0, 8, 6, 1, 23, 0xF7])]  # program 123 read to be kept first
expected += [head + bytes([0x01, 1, 8, 6, 1, 23]) + pad[13:141] + b"\xF7"]
ok &= log == [m.hex() for m in expected]
sys.exit(0 if ok else 1)
EOF
}
check "peer bytes both ways" peer_bytes

# The peer again, behind a transport that loses every 50th message before the peer or the echo
# hears it (a loaded JACK server drops events): Set All sends each lost pair again and stores all
# 400, and in the peer's own frame clock no dump follows the one before sooner than its cable
# time and the store time.
"$python" "$here/jack_peer.py" "$work/peer-lossy.log" "$work/peer-lossy.frames" >"$work/peer-lossy.out" 2>&1 &
peer_pid=$!
pids+=("$peer_pid")
wait_for 20 jack_has_ports "py-synth" || { echo "the peer did not start"; cat "$work/peer-lossy.out"; }
WAYSTATION_TEST_LOSE_EVERY=50 "$cli" set-all "$work/shuffled.asa" --yes --in py-synth --out py-synth \
  2>"$work/peer-lossy.err"
check "set-all through a lossy transport exits 0" test $? -eq 0
# Four are lost on purpose; a busy machine's server may drop more, which are sent again too.
check "set-all counts the pairs sent again" \
  grep -qE "^Set All: 400 sent \(([4-9]|[1-9][0-9]+) dumps sent again, unheard the first time\)$" "$work/peer-lossy.err"
kill "$peer_pid"
wait "$peer_pid"
peer_pairs_paced() {
  "$python" - "$work/shuffled.asa" "$work/peer-lossy.frames" <<'EOF'
import sys
lib = open(sys.argv[1], "rb").read()
lines = open(sys.argv[2]).read().split("\n")
rate = int(lines[0])
arrivals = [(int(f), bytes.fromhex(h)) for f, h in (l.split() for l in lines[1:] if l)]
pairs = [(f, m) for f, m in arrivals if len(m) == 270 and m[7] == 0x02]
params = lambda s: lib[512 + 256 * s + 128:768 + 256 * s]
got = {(m[11] * 100 + m[12] - 100) // 2: m[13:269] for _, m in pairs}
ok = sorted(got) == list(range(200))
ok &= all(got[p] == params(2 * p) + params(2 * p + 1) for p in got)
need = (270 * 320e-6 + 0.080) * rate  # cable time of a pair dump and the store time, in frames
gaps = [b[0] - a[0] for a, b in zip(pairs, pairs[1:])]
short = [g for g in gaps if g < need]
if short or not ok:
    print(f"{len(got)} pairs, shortest gap {min(gaps) / rate * 1000:.2f} ms, {len(short)} short", file=sys.stderr)
sys.exit(0 if ok and not short else 1)
EOF
}
check "the peer got every pair, each no sooner than cable and store time after the last" peer_pairs_paced

# The server dies during Set All: the command ends at once, naming the first pair that did not
# go out; the synthesizer holds the new sounds below it and the old ones above; waystation-sim
# says why it exits.
"$cli" set-all "$work/jack.asa" --yes "${ports[@]}" 2>"$work/dead.err" &
setall_pid=$!
pids+=("$setall_pid")
wait_for 60 grep -q "Set All: 120/400" "$work/dead.err"
kill -9 "$jackd_pid"
if ended_within "$setall_pid" 2; then
  check "set-all exits 1 in $took s when JACK dies" test "$ended_with" -eq 1
  check "set-all names what was sent" \
    grep -qE "Set All stopped at programs [0-9]+ and [0-9]+: the MIDI server stopped; programs 100–[0-9]+ were sent" "$work/dead.err"
  first=$(grep -oE "stopped at programs [0-9]+" "$work/dead.err" | grep -oE "[0-9]+$")
  split_at() {
    "$python" - "$work/jack.asa" "$work/shuffled.asa" "$work/synth.asa" "$1" <<'EOF'
import sys
new, old, synth = (open(p, "rb").read() for p in sys.argv[1:4])
first = int(sys.argv[4]) - 100
params = lambda lib, s: lib[512 + 256 * s + 128:768 + 256 * s]
# The pair before the one named may have arrived without being stored when the server died.
ok = all(params(synth, s) == params(new, s) for s in range(first - 2))
ok &= all(params(synth, s) == params(old, s) for s in range(first + 2, 400))
sys.exit(0 if ok else 1)
EOF
  }
  check "the synthesizer holds the pairs before $first only" split_at "$first"
else
  check "set-all ends within 2 s when JACK dies (took ${took:-more})" false
fi
if ended_within "$sim_pid" 2; then
  check "waystation-sim exits 1 when JACK dies" test "$ended_with" -eq 1
  check "waystation-sim says the server stopped" grep -q "the MIDI server stopped" "$work/sim.log"
else
  check "waystation-sim exits within 2 s when JACK dies" false
fi

# A synthesizer that dies during Set All, on a server of its own (a server that waits for every
# client in each cycle runs none once one has died, so it is killed after): the command ends,
# naming the first pair that did not arrive, and counts as sent only what did.
start_jack 512 --sync
"$sim" --port-name "WS Doomed" --memory "$work/doomed.asa" >"$work/doomed.log" 2>&1 &
doomed_pid=$!
pids+=("$doomed_pid")
wait_for 20 jack_has_ports "WS Doomed" || { echo "waystation-sim (doomed) did not start"; cat "$work/doomed.log"; }
"$cli" set-all "$work/shuffled.asa" --yes --in "WS Doomed" --out "WS Doomed" --timeout 1 --report "$work/doomed.json" \
  2>"$work/doomed.err" &
setall_pid=$!
pids+=("$setall_pid")
wait_for 60 grep -q "Set All: 120/400" "$work/doomed.err"
kill -9 "$doomed_pid"
if ended_within "$setall_pid" 2; then
  check "set-all exits 1 in $took s when the synthesizer dies" test "$ended_with" -eq 1
  check "set-all names where it stopped" \
    grep -qE "Set All stopped at programs [0-9]+ and [0-9]+: .*; programs 100–[0-9]+ were sent" "$work/doomed.err"
  first=$(grep -oE "stopped at programs [0-9]+" "$work/doomed.err" | grep -oE "[0-9]+$")
  check "what set-all reports sent is what the synthesizer stored" \
    sent_was_stored "$work/doomed.asa" "$work/doomed.json" "${first:-0}"
else
  check "set-all ends within 2 s when the synthesizer dies (took ${took:-more})" false
fi
# The server waits for the dead client for minutes: it goes the way a stopped one does.
kill -9 "$jackd_pid"
wait "$jackd_pid" 2>/dev/null

# The dead synthesizer starts again on the memory it kept, on a new server: Set Changed, trusting
# only what the record can vouch for, gives it every program it missed.
start_jack 512 --sync
"$sim" --port-name "WS Doomed" --memory "$work/doomed.asa" >"$work/reborn.log" 2>&1 &
reborn_pid=$!
pids+=("$reborn_pid")
if wait_for 20 jack_has_ports "WS Doomed"; then
  "$cli" set-all "$work/shuffled.asa" --yes --changed --in "WS Doomed" --out "WS Doomed" 2>"$work/reborn.err"
  check "set-all --changed after the synthesizer died exits 0" test $? -eq 0
  check "after set-all --changed the synthesizer holds every program of the library" python3 - "$work/shuffled.asa" "$work/doomed.asa" <<'EOF2'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
sys.exit(0 if all(a[640 + 256 * s:768 + 256 * s] == b[640 + 256 * s:768 + 256 * s] for s in range(400)) else 1)
EOF2
else
  check "waystation-sim starts again on the memory it kept" false
fi
kill "$reborn_pid"
wait "$reborn_pid" 2>/dev/null

# Set All on a frozen server, on a new server and synthesizer: it ends within its --timeout and a
# second, and what it counts as sent is what the synthesizer stored.
start_jack 512 --sync
"$sim" --port-name "WS Sim" --memory "$work/frozen-synth.asa" >"$work/sim3.log" 2>&1 &
pids+=($!)
wait_for 20 jack_has_ports "WS Sim" || { echo "waystation-sim did not start again"; cat "$work/sim3.log"; exit 1; }
"$cli" set-all "$work/shuffled.asa" --yes "${ports[@]}" --timeout 2 --report "$work/frozen.json" 2>"$work/frozen-setall.err" &
setall_pid=$!
pids+=("$setall_pid")
wait_for 30 grep -q "Set All: 40/400" "$work/frozen-setall.err" || cat "$work/frozen-setall.err"
kill -STOP "$jackd_pid"
if ended_within "$setall_pid" 3; then
  check "set-all on a frozen server exits 1 in $took s" test "$ended_with" -eq 1
  check "set-all on a frozen server names the pair not delivered" \
    grep -qE "Set All stopped at programs [0-9]+ and [0-9]+: the MIDI system did not deliver it" "$work/frozen-setall.err"
  grep -q "did not deliver" "$work/frozen-setall.err" || cat "$work/frozen-setall.err"
  first=$(grep -oE "stopped at programs [0-9]+" "$work/frozen-setall.err" | grep -oE "[0-9]+$")
  check "set-all on a frozen server counts as sent what was stored" \
    sent_was_stored "$work/frozen-synth.asa" "$work/frozen.json" "${first:-0}"
else
  check "set-all on a frozen server ends within 3 s (took ${took:-more})" false
fi
# The frozen server is killed, not thawed: one thawed and stopped left the next server's
# clients waiting for ever.
kill -9 "$jackd_pid"
wait "$jackd_pid" 2>/dev/null

# A frozen server, on a new server and synthesizer: Get All ends within its --timeout and a
# second, closing its ports regardless.
start_jack 512 --sync
"$sim" --port-name "WS Sim" >"$work/sim2.log" 2>&1 &
pids+=($!)
wait_for 20 jack_has_ports "WS Sim" || { echo "waystation-sim did not start again"; cat "$work/sim2.log"; exit 1; }
"$cli" get-all -o "$work/frozen.asa" "${ports[@]}" --timeout 2 2>"$work/frozen.err" &
getall_pid=$!
pids+=("$getall_pid")
wait_for 60 grep -q "Get All: 40/400" "$work/frozen.err"
kill -STOP "$jackd_pid"
if ended_within "$getall_pid" 3; then
  check "get-all on a frozen server exits 1 in $took s" test "$ended_with" -eq 1
  check "get-all on a frozen server names the program" grep -q "Get All stopped at program" "$work/frozen.err"
  grep -q "Get All stopped at program" "$work/frozen.err" || cat "$work/frozen.err"
else
  check "get-all on a frozen server ends within 3 s (took ${took:-more})" false
fi
# Listing the ports of a frozen server gives up after 5 s instead of hanging.
"$cli" ports >"$work/frozen-ports.out" 2>"$work/frozen-ports.err" &
ports_pid=$!
pids+=("$ports_pid")
if ended_within "$ports_pid" 6; then
  check "ports on a frozen server exits 1 in $took s" test "$ended_with" -eq 1
  check "ports on a frozen server says why" grep -q "did not list its ports within 5 s" "$work/frozen-ports.err"
else
  check "ports on a frozen server ends within 6 s (took ${took:-more})" false
fi
kill -CONT "$jackd_pid"

checks_passed
