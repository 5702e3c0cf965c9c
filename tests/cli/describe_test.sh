#!/usr/bin/env bash
# End-to-end checks of what a sound is and a sound as text: describe, as-text, from-text and
# sounds find --where, on the bundled example and on files made here.
# usage: WAYSTATION_CLI=path/to/waystation-cli bash tests/cli/describe_test.sh EXAMPLES_DIR
set -euo pipefail

cli="${WAYSTATION_CLI:?set WAYSTATION_CLI to the waystation-cli executable}"
examples="${1:?usage: describe_test.sh EXAMPLES_DIR}"
example="$examples/Warm Pad.syx"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
db="$work/sounds.sqlite"
. "$(dirname "$0")/checks.sh"

# A library of 400 programs that differ only in their detune (so all get one name), the last
# 100 repeating the first 100.
python3 - "$work/Lib.asa" <<'PY'
import sys
def record(n):
    params = bytearray(128)
    params[1], params[2] = n & 0x7f, n >> 7
    params[0] = 2 << 3
    return b"".ljust(64, b"\0") + bytes(60) + bytes(4) + bytes(params)
records = [record(n) for n in range(300)] + [record(n) for n in range(100)]
open(sys.argv[1], "wb").write(b"A-Station 0.10".ljust(256, b"\0") + bytes(256) + b"".join(records))
PY

# describe: the name, the category and the rules that gave them, for a program and a library.
run 0 describe "$example"
out_has "Warm Pad.syx: Slow Saw Strings [Strings]"
out_has "  name: Slow (slow-attack): Amplitude Envelope A 70 >= 64"
out_has "  category: Strings (chorused-saw):"
run 0 describe "$example" --json
json_check 'len(d) == 1 and d[0]["name"] == "Slow Saw Strings" and d[0]["category"] == "Strings" and d[0]["index"] == 1 and len(d[0]["name_reasons"]) == 3'
run 0 describe "$work/Lib.asa" --json
json_check 'len(d) == 400 and d[0]["program"] == 100 and d[1]["name"] == d[0]["name"] + " 2" and d[399]["name"] == d[99]["name"] and d[299]["name"].endswith(" 300")'
# The same file, the same output.
"$cli" describe "$work/Lib.asa" "$example" >"$work/first"
"$cli" describe "$work/Lib.asa" "$example" >"$work/second"
cmp -s "$work/first" "$work/second" || fail "describe gave another answer the second time"; pass
# A file that cannot be read is named and the others are still described.
run 1 describe "$work/Missing.syx" "$example"
out_has "Slow Saw Strings"
err_has "Missing.syx"
run 2 describe

# as-text and from-text: the same parameters back, for the synthesizer the line names.
run 0 as-text "$example"
line=$(cat "$work/out")
case "$line" in WS1A-*) pass ;; *) fail "as-text does not start with WS1A-" ;; esac
run 0 from-text "$line" "$work/Back.syx"
cmp -s "$work/Back.syx" "$example" || fail "from-text did not give the program back"; pass
run 0 from-text "$line" "$work/Back.vxp"
[ "$(head -c 8 "$work/Back.vxp")" = "Warm Pad" ] || fail "from-text lost the name"; pass
run 0 as-text "$example" --flavour k
kline=$(cat "$work/out")
run 0 from-text "$kline" "$work/K.syx"
[ "$(od -An -tx1 -j5 -N1 "$work/K.syx" | tr -d ' ')" = 41 ] || fail "a K-Station line did not give a K-Station dump"; pass
# A changed or cut line is refused and writes nothing.
changed="${line:0:20}$( [ "${line:20:1}" = A ] && echo B || echo A )${line:21}"
run 1 from-text "$changed" "$work/Changed.syx"
err_has "the line was changed or cut"
run 1 from-text "${line:0:60}" "$work/Cut.syx"
err_has "the line is cut"
[ ! -e "$work/Changed.syx" ] && [ ! -e "$work/Cut.syx" ] || fail "a refused line wrote a file"; pass
run 2 from-text "$line" "$work/Out.asa"
run 0 as-text "$work/Lib.asa"
[ "$(wc -l <"$work/out")" -eq 400 ] || fail "as-text of a library is not 400 lines"; pass

# sounds find --where: conditions over the parameters; a wrong name is refused with the nearest.
run 0 sounds add "$work/Lib.asa" "$example" --db "$db"
run 0 sounds find --where '"OSC 1 Waveform" = Saw and Chorus/Phaser.Send >= 50' --db "$db" --json
json_check 'len(d) == 1 and d[0]["name"] == "Warm Pad"'
run 0 sounds find --where 'main.unison det < 10 and (udRandomDetune = 2 or "Main Rnd Det." = 0)' --db "$db" --json
json_check 'len(d) == 20'
run 0 sounds find Warm --where 'Arpeggiator = on' --db "$db"
out_has "No sound matches"
run 2 sounds find --where 'Filter.Rez > 100' --db "$db"
err_has "no parameter is named 'Filter.Rez' (nearest: 'Filter Res')"
run 2 sounds find --where '"OSC 1 Waveform" = Squre' --db "$db"
err_has "it takes Sine, Tri, Saw, Pulse"

echo "describe_test: $checks checks passed"
