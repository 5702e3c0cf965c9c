#!/usr/bin/env bash
# The program ended from outside (SIGTERM at the end of a desktop session, Ctrl+C, a closed
# terminal) ends in order: unsaved work goes to the recovery folder at once, work a previous run
# left stays there when its question was never answered, and a run without unsaved work leaves
# nothing.
#   end_on_signal.sh WAYSTATION WAYSTATION_CLI
set -uo pipefail
app=$1
cli=$2
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
recovery="$work/data/Waystation/recovery"
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# The window holds a folder of copies (its own, or a leftover it asks about): a lock file in it
# names its process.
holds_a_folder() {
  local lock
  for lock in "$recovery"/*/lock; do
    [ -e "$lock" ] && [ "$(head -n 1 "$lock")" = "$pid" ] && return 0
  done
  return 1
}

# Starts the window with the arguments given, waits until it holds a recovery folder (after its
# first paint), sends $signal and waits for the end; sets `status` and `said` (its stderr).
run_and_end() {
  local signal=$1
  shift
  "$app" --flavour a "$@" >"$work/out.log" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    holds_a_folder && break
    sleep 0.1
  done
  kill "-$signal" "$pid"
  local waited=0
  while kill -0 "$pid" 2>/dev/null && ((waited < 100)); do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "still running 10 s after $signal"
    kill -9 "$pid"
  fi
  wait "$pid"
  status=$?
  pid=""
  said=$(cat "$work/out.log")
}

"$cli" get-program 150 -o "$work/program.syx" --emulated --flavour a >/dev/null 2>&1 || { echo "FAILED: get-program"; exit 1; }
"$cli" import-syx "$work/program.syx" "$work/expected.asa" >/dev/null 2>&1 || { echo "FAILED: import-syx"; exit 1; }
rows() { "$cli" inspect "$1" | tail -n +2; }

# Unsaved work (a SysEx file imported at the start), ended at once: well before the first copy
# every 3 s, so the copy is the one taken on the way out.
run_and_end TERM "$work/program.syx"
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
grep -q "ended by SIGTERM; the unsaved work is kept" <<<"$said" || fail "no word of the kept work: $said"
copy=$(dirname "$(ls "$recovery"/*/info.txt 2>/dev/null | head -n 1)")
if [ -e "$copy/info.txt" ] && diff <(rows "$work/expected.asa") <(rows "$copy/library.asa") >/dev/null; then
  echo "ok: SIGTERM keeps the unsaved work"
else
  fail "the recovery folder does not hold the imported program"
fi

# The next run asks about that work; ended before anyone answers, the work stays.
cp "$copy/library.asa" "$work/kept.asa"
run_and_end HUP
[ "$status" = 0 ] || fail "exit status $status after SIGHUP"
if [ -e "$copy/info.txt" ] && cmp -s "$work/kept.asa" "$copy/library.asa"; then
  echo "ok: SIGHUP during the recovery question leaves the work for the next start"
else
  fail "the unanswered recovery question lost the work"
fi

# Nothing unsaved: nothing kept, and nothing said of keeping.
rm -rf "$recovery"
run_and_end INT
[ "$status" = 0 ] || fail "exit status $status after SIGINT"
ls "$recovery"/*/info.txt >/dev/null 2>&1 && fail "SIGINT without unsaved work left a copy"
grep -q "ended by SIGINT$" <<<"$said" || fail "unexpected words: $said"
[ "$failed" = 0 ] && echo "ok: SIGINT without unsaved work keeps nothing"
exit "$failed"
