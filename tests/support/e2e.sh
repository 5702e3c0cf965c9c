# Shared by the end-to-end shell tests: counted checks, and what they compare libraries and
# processes by. Source it after setting `work` (a scratch folder).
python=/usr/bin/python3
passed=0
failed=0

# Runs the command after the name; counts and prints whether it succeeded.
check() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok: $name"
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}

# Prints the counts; true when no check failed.
checks_passed() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# Writes to library $2 the library $1 with its programs rotated by seven: unlike the memory it
# came from in every slot.
rotated_library() {
  "$python" - "$1" "$2" <<'PY'
import sys
b = open(sys.argv[1], "rb").read()
head, records = b[:512], [b[512 + 256 * i:768 + 256 * i] for i in range(400)]
open(sys.argv[2], "wb").write(head + b"".join(records[7:] + records[:7]))
PY
}

# True when the two libraries hold the same sounds (the names and categories aside).
same_sounds() {
  "$python" - "$@" <<'PY'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
params = lambda lib: [lib[512 + 256 * i + 128:768 + 256 * i] for i in range(400)]
differ = [s + 100 for s, (x, y) in enumerate(zip(params(a), params(b))) if x != y]
if differ:
    print("programs that differ:", differ, file=sys.stderr)
sys.exit(0 if not differ else 1)
PY
}

# Waits up to $2 seconds for process $1 to end; true when it ended in time (status in
# $ended_with, seconds in $took).
ended_within() {
  local pid=$1 end=$((SECONDS + $2 + 2)) start=$EPOCHREALTIME
  took=""
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
  wait "$pid"
  ended_with=$?
  took=$("$python" -c "print(f'{$EPOCHREALTIME - $start:.2f}')")
  "$python" -c "import sys; sys.exit(0 if $took <= $2 else 1)"
}

# True when a stopped Set All of $work/shuffled.asa reported (in the JSON report $2) exactly
# programs 100 up to $3 (the first it names as not sent) as sent, and the synthesizer's memory in
# $1 holds them (the last pair perhaps not yet stored when it stopped) and none after.
sent_was_stored() {
  "$python" - "$work/shuffled.asa" "$1" "$2" "$3" <<'PY'
import json, sys
new, synth = (open(p, "rb").read() for p in sys.argv[1:3])
params = lambda lib, s: lib[512 + 256 * s + 128:768 + 256 * s]
sent = [e["program"] - 100 for e in json.load(open(sys.argv[3])) if e["state"] == "sent"]
ok = sent == list(range(int(sys.argv[4]) - 100))
ok &= all(params(synth, s) == params(new, s) for s in sent[:-2])
ok &= all(params(synth, s) != params(new, s) for s in range(len(sent) + 2, 400))
sys.exit(0 if ok else 1)
PY
}
