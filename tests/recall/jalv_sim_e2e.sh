#!/usr/bin/env bash
# End to end over JACK: jalv hosts Waystation Recall headless with a song's state holding Warm Pad,
# its MIDI output connected to waystation-sim; after Send now the simulator's current sound is
# that sound, read back with waystation-cli. On a JACK server of its own, waystation-recall-e2e.
#
#   jalv_sim_e2e.sh WAYSTATION_CLI WAYSTATION_SIM BUNDLE_DIR
set -uo pipefail
cli=$1
sim=$2
bundle=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
pad="$here/../../examples/Warm Pad.syx"
work=$(mktemp -d)
source "$here/../support/e2e.sh"
export XDG_DATA_HOME="$work/data"
export JACK_DEFAULT_SERVER=waystation-recall-e2e
source "$here/../support/jack.sh"
export LV2_PATH="$(dirname "$bundle")"
uri=https://waystation.org/lv2/recall

# The ports whose names hold $1 and whose properties name $2 (input or output).
jack_ports_of() {
  timeout 5 jack_lsp -p | awk -v name="$1" -v kind="$2" \
    '!/^\t/ { port = index($0, name) ? $0 : ""; next } /properties:/ && port != "" && index($0, kind ",") { print port }'
}

# The song's state as a host saves it: the sound's 128 parameter bytes and its name.
mkdir -p "$work/song"
"$python" - "$pad" "$work/song" "$uri" <<'PY'
import base64, sys
dump = open(sys.argv[1], "rb").read()
program = base64.b64encode(dump[13:141]).decode()
open(sys.argv[2] + "/manifest.ttl", "w").write(
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    f"<state.ttl> a pset:Preset ; lv2:appliesTo <{sys.argv[3]}> ; rdfs:seeAlso <state.ttl> .\n")
open(sys.argv[2] + "/state.ttl", "w").write(f"""@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .
<> a pset:Preset ;
  lv2:appliesTo <{sys.argv[3]}> ;
  state:state [
    <{sys.argv[3]}#stateVersion> "1"^^xsd:int ;
    <{sys.argv[3]}#program> "{program}"^^xsd:base64Binary ;
    <{sys.argv[3]}#name> "Warm Pad" ;
    <{sys.argv[3]}#category> "0"^^xsd:int ;
    <{sys.argv[3]}#flavour> "a"
  ] .
""")
PY

start_jack 512 --sync
"$sim" --port-name "WS Sim" --memory "$work/synth.asa" >"$work/sim.log" 2>&1 &
pids+=($!)
wait_for 20 jack_has_ports "WS Sim" || { echo "waystation-sim did not start"; cat "$work/sim.log"; exit 1; }
ports=(--in "WS Sim" --out "WS Sim")

# Something else than the pad on the simulator first, so that the check below sees a change.
"$cli" random "$work/other.syx" --seed 7 >/dev/null
check "the simulator holds another sound" "$cli" set-current "$work/other.syx" "${ports[@]}"

mkfifo "$work/jalv.in"
jalv -n recall -x -p -l "$work/song" "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
pids+=($!)
exec 3>"$work/jalv.in"
wait_for 20 bash -c "timeout 5 jack_lsp | grep -q '^recall:midi_out'" || { echo "jalv did not start"; cat "$work/jalv.log"; exit 1; }
sim_in=$(jack_ports_of "WS Sim" input | head -1)
check "connected to the simulator's input ($sim_in)" jack_connect recall:midi_out "$sim_in"

# The first cycle ran before the connection was made: the open send went nowhere. Send now.
echo "send_now = 1" >&3
sleep 1
echo "send_now = 0" >&3
check "the simulator's current sound can be read" "$cli" get-current -o "$work/current.syx" "${ports[@]}"
check "the simulator holds the song's sound" cmp "$pad" "$work/current.syx"
# The status is checked by the lilv host's tests: jalv 1.6 prints no output control reading here.
exec 3>&-
checks_passed
