#!/usr/bin/env bash
# End-to-end checks of the commands that make new sounds: mutate, blend, morph, random, groups and
# sounds similar, on the bundled example and on files made here.
# usage: WAYSTATION_CLI=path/to/waystation-cli bash tests/cli/explore_test.sh EXAMPLES_DIR
set -euo pipefail

cli="${WAYSTATION_CLI:?set WAYSTATION_CLI to the waystation-cli executable}"
examples="${1:?usage: explore_test.sh EXAMPLES_DIR}"
example="$examples/Warm Pad.syx"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
. "$(dirname "$0")/checks.sh"

# section FILE GROUP: the parameter lines `inspect` prints under [GROUP].
section() {
  "$cli" inspect "$1" | awk -v g="[$2]" '/^\[/ { on = ($0 == g); next } on'
}
device_byte() { od -An -tx1 -j5 -N1 "$1" | tr -d ' '; }
params_of_syx() { tail -c +14 "$1" | head -c 128; }

# The same seed gives the same file; another seed another; without one, the seed printed makes
# the same file again.
run 0 mutate "$example" "$work/One.syx" --amount 0.3 --seed 42
out_has "mutated by 0.3 with seed 42"
run 0 mutate "$example" "$work/Two.syx" --amount 0.3 --seed 42
cmp -s "$work/One.syx" "$work/Two.syx" || fail "the same seed gave different files"; pass
run 0 mutate "$example" "$work/Other.syx" --amount 0.3 --seed 43
! cmp -s "$work/One.syx" "$work/Other.syx" || fail "another seed gave the same file"; pass
! cmp -s "$work/One.syx" "$example" || fail "mutate changed nothing"; pass
# Written over in place, the sound it was is kept as NAME~: the tool has no undo.
cp "$work/One.syx" "$work/InPlace.syx"
run 0 mutate "$work/InPlace.syx" "$work/InPlace.syx" --amount 0.3 --seed 7
err_has "Kept the earlier $work/InPlace.syx as $work/InPlace.syx~"
cmp -s "$work/InPlace.syx~" "$work/One.syx" || fail "mutate in place kept no copy of the sound it replaced"; pass
run 0 mutate "$example" "$work/Drawn.vxp" --amount 0.5
seed=$(sed -n 's/.* with seed \([0-9]*\)$/\1/p' "$work/out")
[ -n "$seed" ] || fail "mutate without --seed does not print its seed"; pass
run 0 mutate "$example" "$work/Again.vxp" --amount 0.5 --seed "$seed"
cmp -s "$work/Drawn.vxp" "$work/Again.vxp" || fail "the printed seed does not make the same file"; pass
[ "$(head -c 8 "$work/Again.vxp")" = "Warm Pad" ] || fail "mutate lost the name"; pass
run 0 mutate "$example" "$work/Same.syx" --amount 0 --seed 1
cmp -s "$work/Same.syx" "$example" || fail "amount 0 changed the program"; pass

# Locked groups stay as they were, whatever the case of their captions; the rest moves.
run 0 mutate "$example" "$work/Locked.syx" --amount 1 --seed 7 --lock "osc 1, FILTER,Amplitude Envelope"
for group in "OSC 1" "Filter" "Amplitude Envelope"; do
  [ "$(section "$example" "$group")" = "$(section "$work/Locked.syx" "$group")" ] \
    || fail "locked group $group changed"
  pass
done
[ "$(section "$example" "OSC 2")" != "$(section "$work/Locked.syx" "OSC 2")" ] || fail "OSC 2 did not move"; pass
run 0 mutate "$example" "$work/OneLocked.syx" --amount 1 --seed 7 --lock udFltFreq
[ "$(section "$example" Filter | grep "^ *udFltFreq ")" = "$(section "$work/OneLocked.syx" Filter | grep "^ *udFltFreq ")" ] \
  || fail "a locked parameter changed"; pass
[ "$(section "$example" Filter)" != "$(section "$work/OneLocked.syx" Filter)" ] || fail "the rest of Filter did not move"; pass

# A K-Station dump stays one, unless --flavour says otherwise.
run 0 convert "$example" "$work/K.syx" --flavour k
run 0 mutate "$work/K.syx" "$work/KMutated.syx" --amount 0.2 --seed 1
[ "$(device_byte "$work/KMutated.syx")" = 41 ] || fail "a K-Station mutation is not a K-Station dump"; pass
run 0 mutate "$work/K.syx" "$work/AMutated.syx" --amount 0.2 --seed 1 --flavour a
[ "$(device_byte "$work/AMutated.syx")" = 40 ] || fail "--flavour a is not an A-Station dump"; pass

# Blend and morph: the ends and corners are the programs themselves.
run 0 random "$work/R.syx" --seed 9
run 0 blend "$example" "$work/R.syx" "$work/AtA.syx" --at 0
cmp -s "$work/AtA.syx" "$example" || fail "blend --at 0 is not A"; pass
run 0 blend "$example" "$work/R.syx" "$work/AtB.syx" --at 1
cmp -s "$work/AtB.syx" "$work/R.syx" || fail "blend --at 1 is not B"; pass
run 0 blend "$example" "$work/R.syx" "$work/Half.syx" --at 0.5 --lock Reverb
[ "$(section "$example" Reverb)" = "$(section "$work/Half.syx" Reverb)" ] || fail "blend moved a locked group"; pass
run 0 morph "$example" "$work/R.syx" "$work/One.syx" "$work/Other.syx" "$work/AtD.syx" --at 1,1
cmp -s "$work/AtD.syx" "$work/Other.syx" || fail "morph --at 1,1 is not D"; pass
run 0 morph "$example" "$work/R.syx" "$work/One.syx" "$work/Other.syx" "$work/Middle.vxp" --at 0.5,0.25
[ "$(stat -c %s "$work/Middle.vxp")" -eq 256 ] || fail "morph did not write a native program"; pass

# Random: the same seed the same program, for either synthesizer.
run 0 random "$work/R2.syx" --seed 9
cmp -s "$work/R.syx" "$work/R2.syx" || fail "random with the same seed differs"; pass
run 0 random "$work/RK.syx" --seed 9 --flavour k
[ "$(device_byte "$work/RK.syx")" = 41 ] || fail "random --flavour k"; pass
cmp -s <(params_of_syx "$work/R.syx") <(params_of_syx "$work/RK.syx") || fail "the flavour changed the parameters"; pass

# Refusals: wrong usage exits 2, a file that cannot be read 1; neither writes anything.
for args in \
  "mutate|$example|$work/No.syx|--amount|0.3|--lock|Osc1" \
  "mutate|$example|$work/No.syx|--amount|1.5" \
  "mutate|$example|$work/No.syx|--amount|half" \
  "mutate|$example|$work/No.syx" \
  "mutate|$example|$work/No.syx|--amount|0.3|--seed|-1" \
  "mutate|$example|$work/No.asa|--amount|0.3" \
  "blend|$example|$work/R.syx|$work/No.syx|--at|2" \
  "blend|$example|$work/No.syx|--at|0.5" \
  "morph|$example|$example|$example|$example|$work/No.syx|--at|0.5" \
  "morph|$example|$example|$example|$example|$work/No.syx|--at|0.5,-1" \
  "random|$work/No.syx|--flavour|z"; do
  IFS='|' read -r -a argv <<<"$args"
  run 2 "${argv[@]}"
  [ ! -e "$work/No.syx" ] && [ ! -e "$work/No.asa" ] || fail "a refused ${argv[0]} wrote its output"; pass
done
run 2 mutate "$example" "$work/No.syx" --amount 0.3 --lock "OSC 1,Nowhere"
err_has "no group or parameter named 'Nowhere'"
run 1 mutate "$work/missing.syx" "$work/No.syx" --amount 0.3
err_has "missing.syx"
run 1 blend "$example" "$work/missing.vxp" "$work/No.syx" --at 0.5
head -c 100 "$example" >"$work/Short.syx"
run 1 morph "$example" "$example" "$example" "$work/Short.syx" "$work/No.syx" --at 0,0
err_has "not a single-program SysEx file"
[ ! -e "$work/No.syx" ] || fail "a failed morph wrote its output"; pass

# groups: every caption as the window shows it, inner groups indented.
run 0 groups
[ "$(wc -l <"$work/out")" -eq 24 ] || fail "groups does not list 24 groups"; pass
grep -qx "OSC 1" "$work/out" || fail "groups lacks OSC 1"; pass
grep -qx "Amplitude Envelope" "$work/out" || fail "groups lacks Amplitude Envelope"; pass
grep -qx "  Portamento/Glide" "$work/out" || fail "the inner group is not indented"; pass
run 0 help mutate
out_has "--lock keeps groups"

# sounds similar: a small database of the example with its filter moved ever further, nearest
# first; the sound itself is left out.
python3 - "$example" "$work" <<'EOF'
import sys
syx = bytearray(open(sys.argv[1], "rb").read())
for name, freq in (("Far", 127), ("Near", syx[13 + 46] + 3), ("Middle", 40)):
    moved = bytearray(syx)
    moved[13 + 46] = freq
    open("%s/%s.syx" % (sys.argv[2], name), "wb").write(moved)
EOF
db="$work/sounds.sqlite"
run 0 sounds add "$work/Far.syx" "$work/Near.syx" "$example" "$work/Middle.syx" --db "$db"
run 0 sounds similar "$example" --db "$db" --json
json_check '[s["name"] for s in d] == ["Near", "Middle", "Far"]'
json_check 'd[0]["distance"] > 0 and d[0]["distance"] < d[1]["distance"] < d[2]["distance"] < 1'
run 0 sounds similar 3 --count 2 --db "$db"
[ "$(awk 'NR > 1 { print $1 }' "$work/out" | tr '\n' ' ')" = "2 4 " ] || fail "similar to sound 3"; pass
run 1 sounds similar 99 --db "$db"
err_has "no sound with id 99"
run 2 sounds similar "$work/notes.txt" --db "$db"
run 2 sounds similar "$example" --count 0 --db "$db"

echo "explore_test: $checks passed, 0 failed"
