#!/usr/bin/env bash
# End-to-end checks of `waystation-cli sounds`: add, find, export and stats on files made here.
# usage: WAYSTATION_CLI=path/to/waystation-cli bash tests/cli/sounds_test.sh EXAMPLES_DIR
set -euo pipefail

cli="${WAYSTATION_CLI:?set WAYSTATION_CLI to the waystation-cli executable}"
examples="${1:?usage: sounds_test.sh EXAMPLES_DIR}"
example="$examples/Warm Pad.syx"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The default database lives under the data folder; keep it inside the test's folder.
export XDG_DATA_HOME="$work/data"
db="$work/sounds.sqlite"
. "$(dirname "$0")/checks.sh"

one_line_error() { [ "$(wc -l <"$work/err")" -eq 1 ] || fail "stderr is not one line"; pass; }

# A library of 400 programs: 300 sounds ("Sound N", categories cycling Bass/Pad/Strings), the
# last 100 repeat sounds 0..99 as "Echo N".
python3 - "$work/Lib.asa" <<'EOF'
import struct, sys
def record(n, name, category):
    params = bytearray(128)
    params[1], params[2] = n & 0x7f, n >> 7
    params[0] = 2 << 3
    return name.encode().ljust(64, b"\0") + bytes(60) + struct.pack("<i", category) + bytes(params)
categories = [1, 4, 6]
records = [record(n, "Sound %d" % n, categories[n % 3]) for n in range(300)]
records += [record(n, "Echo %d" % n, categories[n % 3]) for n in range(100)]
data = b"A-Station 0.10".ljust(256, b"\0") + bytes(256) + b"".join(records)
assert len(data) == 102912
open(sys.argv[1], "wb").write(data)
EOF

run 0 sounds add "$work/Lib.asa" --db "$db"
out_has "Lib.asa: 400 programs, 300 new sounds, 400 new names"
run 0 sounds add "$work/Lib.asa" "$example" --db "$db"
out_has "Lib.asa: 400 programs, 0 new sounds, 0 new names"
out_has "Warm Pad.syx: 1 programs, 1 new sounds, 1 new names"

run 0 sounds find --db "$db" --json
json_check 'len(d) == 301 and all(k in d[0] for k in ("id", "name", "names", "category", "favourite", "first_seen", "sources"))'
run 0 sounds find ECHO 4 --db "$db" --json
json_check '[s["name"] for s in d] == ["Sound 4"] + ["Sound %d" % n for n in range(40, 50)]'
json_check 'd[0]["names"] == ["Sound 4", "Echo 4"] and d[0]["category"] == "Pad" and d[0]["seen"] == 4'
json_check 'len(d[0]["sources"]) == 1 and d[0]["sources"][0].endswith("/Lib.asa")'
json_check 'd[0]["favourite"] is False and d[0]["first_seen"].endswith("Z")'
run 0 sounds find pad --db "$db"
out_has "Warm Pad"
[ "$(wc -l <"$work/out")" -eq 2 ] || fail "find pad: not a header and one row"; pass
run 0 sounds find --category strings --db "$db" --json
json_check 'len(d) == 100 and all(s["category"] == "Strings" for s in d)'
python3 -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute("UPDATE sounds SET favourite=1 WHERE id IN (2, 3)"); c.commit()' "$db"
run 0 sounds find --favourites --category Pad --db "$db" --json
json_check '[s["id"] for s in d] == [2] and d[0]["favourite"] is True'
run 0 sounds find "no such sound" --db "$db" --json
json_check 'd == []'
run 0 sounds find "no such sound" --db "$db"
[ "$(cat "$work/out")" = "No sound matches" ] || fail "an empty find does not say so"; pass

# Export: dumps to programs 100, 101, 102 in the order given; a library from slot 0.
run 0 sounds export 301 3 1 -o "$work/Three.syx" --flavour k --db "$db"
[ "$(cat "$work/out")" = "3 sounds written to $work/Three.syx as programs 100-102" ] \
  || fail "export does not say what it wrote where"; pass
[ "$(stat -c %s "$work/Three.syx")" -eq 426 ] || fail "export is not 3 dumps"; pass
[ "$(od -An -tx1 -j5 -N1 "$work/Three.syx" | tr -d ' ')" = 41 ] || fail "export device byte"; pass
[ "$(od -An -tx1 -j11 -N2 "$work/Three.syx" | tr -d ' ')" = 0100 ] || fail "first dump is not program 100"; pass
[ "$(od -An -tx1 -j295 -N2 "$work/Three.syx" | tr -d ' ')" = 0102 ] || fail "third dump is not program 102"; pass
run 0 import-syx "$work/Three.syx" "$work/Back.asa"
(cd "$work" && "$cli" sounds export 2 -o One.asa --db "$db" >"$work/out")
[ "$(cat "$work/out")" = "1 sound written to $work/One.asa as program 100" ] || fail "export of one"; pass
run 0 sounds export 301 3 1 -o "$work/Three.asa" --db "$db"
run 0 inspect "$work/Three.asa"
grep -Eq '^100 +Warm Pad +\{unknown\} +PwwS ' "$work/out" || fail "row 100"; pass
grep -Eq '^101 +Sound 2 +Strings ' "$work/out" || fail "row 101"; pass
grep -Eq '^102 +Sound 0 +Bass ' "$work/out" || fail "row 102"; pass
# The parameters went out unchanged: the exported dumps import as the same programs.
cmp <(tail -c +513 "$work/Three.asa" | head -c 768 | python3 -c 'import sys; b=sys.stdin.buffer.read(); sys.stdout.buffer.write(b"".join(b[i*256+128:i*256+256] for i in range(3)))') \
    <(tail -c +513 "$work/Back.asa" | head -c 768 | python3 -c 'import sys; b=sys.stdin.buffer.read(); sys.stdout.buffer.write(b"".join(b[i*256+128:i*256+256] for i in range(3)))') \
  || fail "exported parameters differ"; pass

run 0 sounds stats --db "$db"
out_has "Sounds: 301"
out_has "Programs seen: 801"
run 0 sounds stats --db "$db" --json
json_check 'd["sounds"] == 301 and d["favourites"] == 2 and d["categories"]["Pad"] == 100'

# Without --db: the window's database in the data folder.
run 0 sounds add "$example"
[ -f "$XDG_DATA_HOME/Waystation/sounds.sqlite" ] || fail "no database in the data folder"; pass
run 0 sounds stats
out_has "Database: $XDG_DATA_HOME/Waystation/sounds.sqlite"
out_has "Sounds: 1"

# Failures: exit 1 and one line each.
run 1 sounds export 999 -o "$work/Never.syx" --db "$db"
err_has "no sound with id 999"
one_line_error
[ ! -e "$work/Never.syx" ] || fail "a failed export wrote its file"; pass
echo "not a program" >"$work/Notes.syx"
run 1 sounds add "$work/Notes.syx" "$example" --db "$db"
err_has "no A-Station or K-Station program found in Notes.syx"
one_line_error
out_has "Warm Pad.syx: 1 programs, 0 new sounds"
# Every file it could not read is named, each on its own line.
cp "$work/Notes.syx" "$work/More notes.syx"
run 1 sounds add "$work/Notes.syx" "$work/More notes.syx" --db "$db"
[ "$(grep -c '^waystation-cli sounds: no A-Station or K-Station program found in ' "$work/err")" -eq 2 ] \
  || fail "not one line for each file it could not read"; pass
head -c 5000 /dev/urandom >"$work/damaged.sqlite"
run 1 sounds stats --db "$work/damaged.sqlite"
err_has "is damaged"
one_line_error
# One damaged page halfway through the sounds' table and each of its indexes: the database opens,
# and a search that reaches the page fails instead of listing the rows before it.
cp "$db" "$work/half.sqlite"
python3 - "$work/half.sqlite" <<'EOF2'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
size = c.execute("PRAGMA page_size").fetchone()[0]
halfway = []
for (name,) in c.execute("SELECT name FROM sqlite_master WHERE tbl_name = 'sounds'").fetchall():
    leaves = [p for (p,) in c.execute("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno", (name,))]
    if leaves: halfway.append(leaves[len(leaves) // 2])
c.close()
with open(sys.argv[1], "r+b") as f:
    for page in halfway:
        f.seek((page - 1) * size)
        f.write(bytes((i * 37 + 11) & 0xff for i in range(size)))
EOF2
run 1 sounds find --db "$work/half.sqlite"
err_has "is damaged"
one_line_error
[ ! -s "$work/out" ] || fail "a damaged database listed some sounds"; pass

# Many commands at once on one new database: every add waits its turn, every find reads while
# they write, and all of them end well.
shared="$work/shared.sqlite"
pids=()
for i in $(seq 1 100); do
  "$cli" sounds add "$work/Lib.asa" --db "$shared" >"$work/add$i.out" 2>"$work/add$i.err" & pids+=($!)
  if [ $((i % 2)) -eq 0 ]; then
    "$cli" sounds find Sound --db "$shared" --json >"$work/find$i.out" 2>"$work/find$i.err" & pids+=($!)
  fi
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
if [ "$failed" -ne 0 ]; then
  cat "$work"/add*.err "$work"/find*.err | sort | uniq -c | head -5 >&2
  fail "$failed of ${#pids[@]} commands at once failed"
fi
pass
run 0 sounds stats --db "$shared" --json
json_check 'd["sounds"] == 300 and d["programs_seen"] == 100 * 400'

# Wrong usage: exit 2.
run 2 sounds
run 2 sounds frobnicate
run 2 sounds add --db "$db"
run 2 sounds export 1 --db "$db"
run 2 sounds export one -o "$work/x.syx" --db "$db"
run 2 sounds export 1 -o "$work/x.vxp" --db "$db"
run 2 sounds find --category Nope --db "$db"
run 2 sounds stats extra --db "$db"
run 2 sounds find --db

echo "sounds_test: $checks passed, 0 failed"
