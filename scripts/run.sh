#!/usr/bin/env bash
# Installs what is missing, builds, and starts Waystation.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
exec build/tools/waystation-cli inspect "examples/Warm Pad.syx" "$@"
