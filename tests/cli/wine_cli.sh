#!/usr/bin/env bash
# Stands in for waystation-cli in the command-line tests of the Windows build: runs
# $WAYSTATION_CLI_EXE under $WAYSTATION_WINE with the same exit code, and turns Windows' line
# ends in its output back into "\n".
set -uo pipefail
status_file=$(mktemp)
{ "${WAYSTATION_WINE:?}" "${WAYSTATION_CLI_EXE:?}" "$@" 2> >(tr -d '\r' >&2); echo $? >"$status_file"; } | tr -d '\r'
wait
status=$(cat "$status_file")
rm -f "$status_file"
exit "$status"
