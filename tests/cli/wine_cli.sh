#!/usr/bin/env bash
# Stands in for waystation-cli in the command-line tests of the Windows build: runs
# $WAYSTATION_CLI_EXE under $WAYSTATION_WINE with the same exit code, and gives its output back
# as the scripts expect it from Linux: "\n" line ends, and the paths it names (Wine's drive Z: is
# the Linux root) with Linux's separators.
set -uo pipefail
unix_paths() {
  tr -d '\r' | perl -pe 's{Z:((?:\\\\|\\|/)[^"\x27\n]*?)(?=["\x27]|: |$)}{(my $p = $1) =~ s/\\\\?/\//g; $p}ge'
}
status_file=$(mktemp)
{ "${WAYSTATION_WINE:?}" "${WAYSTATION_CLI_EXE:?}" "$@" 2> >(unix_paths >&2); echo $? >"$status_file"; } | unix_paths
wait
status=$(cat "$status_file")
rm -f "$status_file"
exit "$status"
