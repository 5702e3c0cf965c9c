#!/usr/bin/env bash
# Prints the MIDI transfer figures: Get All and Set All against the emulated synthesizer at
# cable speed, also behind 21 and 43 ms of latency each way and asking while it sends (about
# ten minutes), Set All over JACK (5.33 ms period) to waystation-sim at
# cable speed with an 80 ms store time, then the CPU cost of a dispatch.
#   bench/midi/run.sh [BUILD_DIR]   (default: build, made with scripts/build.sh release)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir="${1:-build}"
if [ "$dir" = build ]; then scripts/build.sh release >/dev/null; fi
cmake --build "$dir" --target midi_transfer_bench midi_dispatch_bench waystation-cli waystation-sim >/dev/null
"$dir/bench/midi/midi_transfer_bench"
bench/midi/jack_set_all.sh "$dir/tools/waystation-cli" "$dir/tools/sim/waystation-sim"
"$dir/bench/midi/midi_dispatch_bench" --benchmark_min_time=0.5
