#!/usr/bin/env bash
# Runs the release build's tests while stress-ng keeps every core busy (two CPU workers per
# core), as on a shared machine: every test must hold there too. Prints the totals and the
# slowest tests' times. Further arguments go to ctest (-R, -E, -j ...).
#   scripts/test-under-load.sh [CTEST ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
export QT_QPA_PLATFORM=offscreen
cores=$(nproc)
workers=$((2 * cores))
log=$(mktemp)
stress=""
finish() {
  if [ -n "$stress" ]; then
    kill "$stress" 2>/dev/null || true
    wait "$stress" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

stress-ng --cpu "$workers" --quiet &
stress=$!
# The load is on once every worker runs.
end=$((SECONDS + 20))
until [ "$(pgrep -c -P "$stress" || true)" -ge "$workers" ]; do
  if ((SECONDS >= end)) || ! kill -0 "$stress" 2>/dev/null; then
    echo "stress-ng did not start its $workers workers" >&2
    exit 1
  fi
  sleep 0.1
done
echo "== tests (release) under load: $workers stress-ng CPU workers on $cores cores =="
start=$EPOCHREALTIME
status=0
ctest --test-dir build --output-on-failure -j "$cores" "$@" 2>&1 | tee "$log" || status=$?
wall=$(python3 -c "print(f'{$EPOCHREALTIME - $start:.1f}')")
echo
echo "== under load: totals =="
grep -E "tests passed|tests failed out of|Total Test time" "$log" || true
echo "wall time ${wall} s with $workers CPU workers on $cores cores"
echo "== under load: the slowest tests =="
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+[^0-9]*([0-9.]+) sec$/\2 \1/p' "$log" | sort -rn | head -15 |
  while read -r seconds name; do printf '%8s s  %s\n' "$seconds" "$name"; done
exit "$status"
