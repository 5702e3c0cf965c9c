# Shared by the command-line test scripts: run the tool, keep what it printed, count the checks.
# The sourcing script sets `cli` and `work` first.
checks=0

fail() {
  echo "FAIL: $*" >&2
  for f in "$work/out" "$work/err"; do
    if [ -s "$f" ]; then echo "--- ${f##*/}:" >&2; head -20 "$f" >&2; fi
  done
  exit 1
}
pass() { checks=$((checks + 1)); }

# run CODE ARGS...: runs the tool, keeps stdout and stderr, and requires the exit code.
run() {
  local want="$1"
  shift
  local got=0
  "$cli" "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" -eq "$want" ] || fail "waystation-cli $* exited $got, expected $want"
  pass
}

# out_has TEXT / err_has TEXT: the last run printed a line containing TEXT.
out_has() { grep -qF -- "$1" "$work/out" || fail "stdout lacks '$1'"; pass; }
err_has() { grep -qF -- "$1" "$work/err" || fail "stderr lacks '$1'"; pass; }
# json_check PYTHON_EXPRESSION: the last run's stdout is JSON for which the expression holds (d).
json_check() {
  python3 -c 'import json,sys; json.load(sys.stdin)' <"$work/out" || fail "stdout is not JSON"
  python3 -c "import json,sys; d=json.load(sys.stdin); sys.exit(0 if ($1) else 1)" <"$work/out" \
    || fail "JSON check failed: $1"
  pass
}
