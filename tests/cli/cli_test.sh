#!/usr/bin/env bash
# End-to-end checks of waystation-cli on the bundled example and on files made here.
# usage: WAYSTATION_CLI=path/to/waystation-cli bash tests/cli/cli_test.sh EXAMPLES_DIR
set -euo pipefail

cli="${WAYSTATION_CLI:?set WAYSTATION_CLI to the waystation-cli executable}"
examples="${1:?usage: cli_test.sh EXAMPLES_DIR}"
example="$examples/Warm Pad.syx"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# What the tool keeps (programs written over) goes here, not into the user's data folder.
export XDG_DATA_HOME="$work/data"
. "$(dirname "$0")/checks.sh"

one_line_error() {
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "stderr is not one line"
  [ ! -s "$work/out" ] || fail "a refused file printed something on stdout"
  pass
}

[ -f "$example" ] || fail "missing example $example"

# Inspect the example, as text and as JSON.
run 0 inspect "$example"
out_has "Name: Warm Pad"
out_has "Category: {unknown}"
out_has "A-Station"
grep -Eq '^ +cbPolyMode +Poly Mode +poly$' "$work/out" || fail "poly mode line"; pass
grep -Eq '^ +udVoiceLevel +Voice Lev +110$' "$work/out" || fail "voice level line"; pass
grep -Eq '^ +udOsc1Cents +Cents +-7$' "$work/out" || fail "OSC 1 cents line"; pass
[ "$(grep -c '^  [a-z][a-zA-Z0-9/]* ' "$work/out")" -eq 152 ] || fail "not 152 parameter lines"; pass

run 0 inspect "$example" --json
json_check 'd["name"] == "Warm Pad" and d["kind"] == "sysex-program" and d["device"] == "A-Station"'
json_check 'd["category"] == "{unknown}" and len(d["parameters"]) == 153'
json_check 'd["parameters"]["cbPolyMode"] == "poly" and d["parameters"]["udOsc1Cents"] == -7'
json_check 'd["parameters"]["cbOsc12Sync"] is False and d["parameters"]["rbChorus"] is True'

# syx -> vxp -> syx gives the same bytes; --flavour k changes the device byte only.
run 0 convert "$example" "$work/Pad.vxp"
[ "$(stat -c %s "$work/Pad.vxp")" -eq 256 ] || fail "vxp is not 256 bytes"; pass
[ "$(head -c 8 "$work/Pad.vxp")" = "Warm Pad" ] || fail "vxp name is not the file's base name"; pass
run 0 convert "$work/Pad.vxp" "$work/Back.syx"
cmp -s "$example" "$work/Back.syx" || fail "syx -> vxp -> syx changed the bytes"; pass
run 0 convert "$work/Pad.vxp" "$work/K.syx" --flavour k
[ "$(od -An -tx1 -j5 -N1 "$work/K.syx" | tr -d ' ')" = "41" ] || fail "--flavour k: byte 5 is not 41"; pass
cmp -s <(head -c 5 "$example") <(head -c 5 "$work/K.syx") || fail "--flavour k changed bytes 0-4"; pass
cmp -s <(tail -c +7 "$example") <(tail -c +7 "$work/K.syx") || fail "--flavour k changed bytes 6-141"; pass
run 0 inspect "$work/K.syx"
out_has "K-Station"
out_has "Name: K"

# Refused and unreadable files: exit 1 and one line on stderr.
cp "$work/Pad.vxp" "$work/Native.syx"
run 1 inspect "$work/Native.syx"
err_has "not a single-program SysEx file: 256 bytes, expected 142"
one_line_error
head -c 200 "$work/Pad.vxp" >"$work/Short.vxp"
run 1 inspect "$work/Short.vxp"
err_has "not a native program file: 200 bytes, expected 256"
one_line_error
run 1 convert "$work/Short.vxp" "$work/Never.syx"
one_line_error
[ ! -e "$work/Never.syx" ] || fail "a refused convert wrote its output"; pass
head -c 1000 /dev/zero >"$work/Short.asa"
run 1 inspect "$work/Short.asa"
err_has "not a library file: 1000 bytes, expected 102912"
one_line_error
run 1 inspect "$work/missing.syx"
err_has "missing.syx"
one_line_error
run 1 convert "$example" "$work/no such folder/Pad.vxp"
err_has "cannot save Pad.vxp"
one_line_error

# Wrong usage: exit 2.
run 2
run 2 frobnicate
run 2 inspect
run 2 inspect "$example" "$work/Pad.vxp"
run 2 inspect "$work/notes.txt"
run 2 inspect "$example" --no-such-option
run 2 convert "$example"
run 2 convert "$example" "$work/Pad.asa"
run 2 convert "$example" "$work/x.vxp" --flavour z
run 2 convert "$example" "$work/x.vxp" --flavour

# The version, and help for one command: its usage, what it does, and the port options only for
# commands that talk to the synthesizer.
run 0 --version
grep -Eq '^waystation-cli [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' "$work/out" || fail "version line"; pass
run 0 help get-all
out_has "usage: waystation-cli get-all -o LIBRARY.asa"
out_has "The library is written only when"
out_has "PORTS: --in NAME --out NAME"
run 0 convert --help
out_has "usage: waystation-cli convert IN OUT"
! grep -q "PORTS:" "$work/out" || fail "convert takes no ports"; pass
run 0 help
out_has "set-all LIBRARY.asa --yes [--changed [--read-first]] [--backup [FILE.asa]] [--verify] [--report FILE.json] [PORTS]"
run 2 help frobnicate
err_has "unknown command 'frobnicate'"

# A library: header, globals (power-up program 257, local on), 400 records, the first Warm Pad.
python3 - "$work/Pad.vxp" "$work/Lib.asa" <<'EOF'
import sys
pad = open(sys.argv[1], "rb").read()
header = b"A-Station 0.10".ljust(256, b"\0")
globals_ = bytearray(256)
globals_[0:4] = bytes([2, 57, 1, 127])
globals_[12] = 64
records = [pad] + [bytes(256)] * 399
data = header + bytes(globals_) + b"".join(records)
assert len(data) == 102912
open(sys.argv[2], "wb").write(data)
EOF
run 0 inspect "$work/Lib.asa"
[ "$(grep -Ec '^[1-4][0-9][0-9] ' "$work/out")" -eq 400 ] || fail "not 400 rows"; pass
grep -Eq '^100 +Warm Pad +\{unknown\} +PwwS ' "$work/out" || fail "row 100"; pass
grep -Eq '^499 +\{unknown\} +MSSS +--- ' "$work/out" || fail "row 499"; pass
out_has "[Globals]"
grep -Eq '^ +udPowerUpPgm +Power-up pgm +257$' "$work/out" || fail "power-up program"; pass
grep -Eq '^ +udTuneCents +Tune cents +0$' "$work/out" || fail "tune"; pass
run 0 inspect "$work/Lib.asa" --json
json_check 'len(d["programs"]) == 400 and d["programs"][0]["N"] == 100 and d["programs"][399]["N"] == 499'
json_check 'd["programs"][0]["Name"] == "Warm Pad" and d["programs"][0]["Mode"] == "PwwS"'
json_check 'd["globals"]["udPowerUpPgm"] == 257 and d["globals"]["cbLocal"] is True'
json_check 'd["globals"]["cbProtect"] is False and d["globals"]["cbChnIn"] == "1"'

# Bank files: the example imported at 105 into a new library, exported as 400 K-Station dumps,
# imported again into a second library: the same programs.
run 0 import-syx "$example" "$work/Bank.asa" --at 105
err_has "imported 1 programs, skipped 0 messages"
run 0 inspect "$work/Bank.asa"
grep -Eq '^105 +\{unknown\} +PwwS ' "$work/out" || fail "imported row 105"; pass
run 0 export-syx "$work/Bank.asa" "$work/Bank.syx" --flavour k
[ "$(stat -c %s "$work/Bank.syx")" -eq 56800 ] || fail "export is not 400 dumps"; pass
[ "$(od -An -tx1 -j5 -N1 "$work/Bank.syx" | tr -d ' ')" = 41 ] || fail "export device byte"; pass
run 0 import-syx "$work/Bank.syx" "$work/Again.asa"
err_has "imported 400 programs"
cmp <(tail -c 102400 "$work/Bank.asa") <(tail -c 102400 "$work/Again.asa") || fail "bank round trip"; pass
run 1 import-syx "$work/Lib.asa" "$work/Bank.asa"
one_line_error
run 2 import-syx "$example" "$work/Bank.asa" --at 500
err_has "program numbers are 100 to 499, not '500'"
run 2 import-syx "$example" "$work/Bank.asa" --at 105x
# A library written over keeps its earlier content as NAME~; one written unchanged keeps nothing.
cp "$work/Bank.asa" "$work/Bank-before.asa"
run 0 import-syx "$example" "$work/Bank.asa" --at 106
err_has "Kept the earlier $work/Bank.asa as $work/Bank.asa~"
cmp -s "$work/Bank.asa~" "$work/Bank-before.asa" || fail "Bank.asa~ is not the library as it was"; pass
rm "$work/Bank.asa~"
run 0 import-syx "$example" "$work/Bank.asa" --at 106
! grep -q "Kept the earlier" "$work/err" && [ ! -e "$work/Bank.asa~" ] || fail "an unchanged library was kept"; pass

# A category key without a name is shown by its number.
python3 - "$work/Pad.vxp" "$work/Cat99.vxp" <<'EOF2'
import sys
record = bytearray(open(sys.argv[1], "rb").read())
record[124:128] = (99).to_bytes(4, "little")
open(sys.argv[2], "wb").write(bytes(record))
EOF2
run 0 inspect "$work/Cat99.vxp"
out_has "Category: 99 (no name)"

# MIDI commands never talk to a made-up synthesizer unasked: without --in/--out or --emulated
# they exit 2, name both choices and touch no file.
cp "$work/Lib.asa" "$work/Mine.asa"
before="$(sha256sum <"$work/Mine.asa")"
run 2 get-all -o "$work/Mine.asa"
err_has "--emulated"
err_has "--in NAME"
[ "$(sha256sum <"$work/Mine.asa")" = "$before" ] || fail "get-all without ports changed the library"; pass
run 2 set-current "$work/Pad.vxp"
run 2 set-all "$work/Lib.asa" --yes
run 2 get-all -o "$work/x.asa" --emulated --in "Emulated A-Station"
run 2 get-current -o "$work/c.syx" --emulated --timeout 0.0005
run 2 get-current -o "$work/c.syx" --emulated --timeout 601
run 2 get-current -o "$work/c.syx" --emulated --timeout 2s
# An output that cannot be created is refused before anything is sent.
run 1 get-all -o "$work/missing-folder/x.asa" --emulated
err_has "does not exist"
[ ! -s "$work/out" ] || fail "a refused output printed something"; pass
# The emulated synthesizer when asked for, naming the ports used.
run 0 get-program 150 -o "$work/p150.syx" --emulated
err_has "input 'Emulated A-Station', output 'Emulated A-Station'"
[ "$(stat -c %s "$work/p150.syx")" -eq 142 ] || fail "get-program file"; pass
# A command that succeeded says in one line what it did and where, the file by its whole path.
err_has "Program 150 saved to $work/p150.syx"  # a dump carries no name
# A program file fetched over one that holds something else keeps that as NAME~ first.
printf 'not a program' >"$work/older.syx"
run 0 get-program 150 -o "$work/older.syx" --emulated
err_has "Kept the earlier $work/older.syx as $work/older.syx~"
[ "$(cat "$work/older.syx~")" = "not a program" ] || fail "the earlier file was not kept"; pass
cd "$work"
run 0 get-current -o cur.vxp --emulated
cd - >/dev/null
err_has "Current sound saved to $work/cur.vxp"
run 0 get-program 151 -o "$work/p151-before.vxp" --emulated --flavour k
run 0 set-program 151 "$work/p150.syx" --emulated --flavour k
err_has "output 'Emulated K-Station'"
err_has "Program 151 \"p150\" sent to output 'Emulated K-Station'"  # a .syx file is named by its file
# The program written over is read and kept first, where the window's Restore lists it.
err_has "Kept program 151 as it was: $XDG_DATA_HOME/Waystation/overwritten/"
kept=("$XDG_DATA_HOME"/Waystation/overwritten/*" program 151.vxp")
[ ${#kept[@]} -eq 1 ] && [ -f "${kept[0]}" ] || fail "program 151 was not kept"; pass
parameters() { "$cli" inspect "$1" | grep -E '^  [a-z][a-zA-Z0-9/]* '; }
[ "$(parameters "${kept[0]}")" = "$(parameters "$work/p151-before.vxp")" ] || fail "the kept program is not what 151 held"; pass
# So are the global settings that set-globals writes over, byte for byte as get-globals fetches them.
run 0 get-globals -o "$work/g-before.syx" --emulated
err_has "Global settings saved to $work/g-before.syx"
python3 -c "import sys; g = bytearray(open(sys.argv[1], 'rb').read()); g[13 + 4] = 9; open(sys.argv[2], 'wb').write(g)" \
  "$work/g-before.syx" "$work/g-new.syx"
run 0 set-globals "$work/g-new.syx" --emulated
err_has "Global settings sent to output 'Emulated A-Station'"
err_has "Kept the global settings as they were: $XDG_DATA_HOME/Waystation/overwritten/"
kept=("$XDG_DATA_HOME"/Waystation/overwritten/*" globals.syx")
[ ${#kept[@]} -eq 1 ] && cmp -s "${kept[0]}" "$work/g-before.syx" || fail "the kept globals are not what the synthesizer held"; pass
run 0 set-globals "$work/g-new.syx" --out "Emulated A-Station"
err_has "The global settings are written over without a copy; give --in to keep one"
run 1 set-globals "$work/p150.syx" --emulated
err_has "not a 270-byte globals dump"
# Writes read back with --verify; --backup keeps the synthesizer's memory before Set All.
run 0 set-program 152 "$work/p150.syx" --emulated --verify
err_has "Verify: the program matches what was sent"
run 0 set-current "$work/p150.syx" --emulated --verify
err_has "Verify: the current sound matches what was sent"
err_has "Current sound \"$("$cli" inspect "$work/p150.syx" | sed -n 's/^Name: //p')\" sent to output 'Emulated A-Station'"
# Into a new file there is nothing to differ from: no count of programs that differed.
run 0 get-all -o "$work/Synth.asa" --emulated
err_has "Get All: 400 received"
! grep -q "differed" "$work/err" || fail "get-all into a new file counted programs that differed"; pass
# compare: which programs a library holds otherwise than the synthesizer, exit codes as diff's.
run 0 compare "$work/Synth.asa" --emulated
out_has "400 same"
python3 - "$work/Synth.asa" "$work/Three.asa" <<'EOF'
import sys
b = bytearray(open(sys.argv[1], "rb").read())
for slot in (7, 150, 331):
    b[512 + 256 * slot + 128 + 10] ^= 1
open(sys.argv[2], "wb").write(b)
EOF
run 1 compare "$work/Three.asa" --emulated
out_has "107 differs (1 parameter)"
out_has "397 same, 3 differ: 107, 250, 431"
err_has "3 of 400 programs differ from the synthesizer's"
run 1 compare "$work/Three.asa" --emulated --json
json_check "d['same'] == 397 and [e['program'] for e in d['differ']] == [107, 250, 431]"
run 2 compare "$work/no-such.asa" --emulated
run 2 compare "$work/Three.asa"
cp "$work/Lib.asa" "$work/Mine2.asa"
run 0 get-all -o "$work/Mine2.asa" --emulated
err_has "Kept the earlier $work/Mine2.asa as $work/Mine2.asa~"
cmp -s "$work/Mine2.asa~" "$work/Lib.asa" || fail "get-all did not keep the library it wrote over"; pass
run 0 set-all "$work/Lib.asa" --yes --emulated --backup "$work/Backup.asa" --verify
err_has "Backup: $work/Backup.asa"
err_has "Verify: all 400 programs match what was sent"
cmp -s "$work/Synth.asa" "$work/Backup.asa" || fail "the backup is not the synthesizer's memory"; pass
# --backup alone keeps it where the window keeps its backups: a dated file in the data folder.
run 0 set-all "$work/Lib.asa" --yes --emulated --backup
backups=("$XDG_DATA_HOME"/Waystation/backups/backup\ *.asa)
[ ${#backups[@]} -eq 1 ] && [ -f "${backups[0]}" ] || fail "set-all --backup kept no dated backup"; pass
err_has "Backup: ${backups[0]}"
cmp -s "$work/Synth.asa" "${backups[0]}" || fail "the dated backup is not the synthesizer's memory"; pass
# One line sums up a transfer; --report lists every program's state as JSON.
report_check() {
  python3 -c "import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if ($2) else 1)" "$1" \
    || fail "report check failed: $2"
  pass
}
run 0 set-all "$work/Lib.asa" --yes --emulated --verify --report "$work/set.json"
err_has "Set All: 400 sent, 400 verified"
report_check "$work/set.json" 'len(d) == 400 and d[0] == {"program": 100, "state": "verified"} and {e["state"] for e in d} == {"verified"}'
# Fetched over a library that differs from the synthesizer: the programs that differ are counted.
cp "$work/Lib.asa" "$work/Old.asa"
changed=$(python3 - "$work/Old.asa" "$work/Backup.asa" <<'EOF2'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
print(sum(a[640 + 256 * s:768 + 256 * s] != b[640 + 256 * s:768 + 256 * s] for s in range(400)))
EOF2
)
run 0 get-all -o "$work/Old.asa" --emulated --report "$work/get.json"
err_has "Get All: 400 received, $changed differed from the library"
report_check "$work/get.json" "[e['program'] for e in d] == list(range(100, 500)) and sum(e['state'] == 'received-changed' for e in d) == $changed and {e['state'] for e in d} <= {'received', 'received-changed'}"
run 2 get-all -o "$work/x.asa" --emulated --report ""
# Ctrl+C in the middle of a Set All: it stops at once, says so, and the report names what went.
"$cli" set-all "$work/Lib.asa" --yes --emulated --report "$work/stopped.json" >"$work/out" 2>"$work/err" &
setall=$!
sleep 1.5
kill -INT "$setall"
got=0
timeout 5 tail --pid="$setall" -f /dev/null || fail "set-all went on after SIGINT"
wait "$setall" || got=$?
[ "$got" -eq 1 ] || fail "set-all stopped by SIGINT exited $got, expected 1"
pass
err_has "set-all: stopped by SIGINT"
report_check "$work/stopped.json" "len(d) == 400 and d[0]['state'] == 'sent' and d[-1]['state'] != 'sent'"
run 1 set-all "$work/Lib.asa" --yes --emulated --backup "$work/missing-folder/B.asa"
err_has "does not exist"
run 2 set-all "$work/Lib.asa" --yes --emulated --backup "$work/B.syx"
# Set Changed: the emulated synthesizer starts afresh each run and so does its record, so every
# program counts as changed; a program written twice over is no longer.
run 0 set-all "$work/Lib.asa" --yes --changed --emulated --verify
err_has "Set Changed wrote all 200 pairs: none was known to hold what the library holds"
err_has "Verify: all 400 programs match what was sent"
run 2 set-all "$work/Lib.asa" --yes --read-first --emulated
err_has "--read-first goes with --changed"
run 2 set-all "$work/Lib.asa" --changed --emulated
err_has "overwrites the programs of the synthesizer that differ from the library; add --yes"
run 2 set-all "$work/Lib.asa" --yes --changed --overwrite-changed-on-synth --emulated
run 2 compare "$work/Lib.asa" --record --emulated
err_has "has no record to compare with"
run 2 compare "$work/Lib.asa" --record --out "No Such Synthesizer"
err_has "no record of what 'No Such Synthesizer' holds"

echo "cli_test: $checks passed, 0 failed"
