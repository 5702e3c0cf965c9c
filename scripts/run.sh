#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Waystation window. Without MIDI hardware the
# window offers the emulated synthesizer in its device lists. Options go to the window
# (--flavour a|k edits the other synthesizer for one run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
exec build/src/app/waystation "$@"
