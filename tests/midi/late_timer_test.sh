#!/usr/bin/env bash
# The single-send commands exit even when their exit timer is armed well after the message left
# (the tool built with WAYSTATION_TEST_HOOKS sleeps before arming it), on both devices.
# usage: WAYSTATION_CLI=path/to/waystation-cli bash tests/midi/late_timer_test.sh
set -euo pipefail
cli="${WAYSTATION_CLI:?set WAYSTATION_CLI to the waystation-cli executable}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# set-program keeps the program it writes over: here, not in the user's data folder.
export XDG_DATA_HOME="$work/data"

fail() { echo "FAIL: $*" >&2; [ -s "$work/err" ] && head -5 "$work/err" >&2; exit 1; }

"$cli" get-program 150 -o "$work/p.syx" --emulated 2>"$work/err" || fail "get-program"
"$cli" get-globals -o "$work/g.syx" --emulated 2>"$work/err" || fail "get-globals"

checks=0
for flavour in a k; do
  for command in "set-current $work/p.syx" "set-program 151 $work/p.syx" "set-globals $work/g.syx"; do
    for delay in 0 30 250; do
      got=0
      # shellcheck disable=SC2086
      WAYSTATION_TEST_ARM_DELAY_MS=$delay timeout 15 "$cli" $command --emulated --flavour "$flavour" \
        2>"$work/err" || got=$?
      [ "$got" -eq 0 ] || fail "$command (flavour $flavour, armed $delay ms late) exited $got"
      checks=$((checks + 1))
    done
  done
done
echo "late timer: $checks checks passed"
