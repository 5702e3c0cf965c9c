# Shared by the shell tests that run a JACK server of their own with its dummy driver.
# Source it after setting `work` (a scratch folder); it sets an EXIT trap that ends every
# process in `pids` and removes `work`.
export JACK_NO_AUDIO_RESERVATION=1
pids=()

# Ends the processes started, newest first. A JACK server that was frozen and thawed can take
# minutes over its own shutdown, so whatever has not ended after a few seconds is killed.
stop_started() {
  local i pid end=$((SECONDS + 5))
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null && kill -CONT "${pids[i]}" 2>/dev/null
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < end)); do sleep 0.05; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  pids=()
  rm -rf "$work"
}
trap stop_started EXIT

# Ends the server started last (TERM, then KILL after a few seconds) and forgets it.
stop_jack() {
  local end=$((SECONDS + 5))
  kill "$jackd_pid" 2>/dev/null && kill -CONT "$jackd_pid" 2>/dev/null
  while kill -0 "$jackd_pid" 2>/dev/null && ((SECONDS < end)); do sleep 0.05; done
  kill -9 "$jackd_pid" 2>/dev/null
  wait "$jackd_pid" 2>/dev/null
  local kept=() pid
  for pid in "${pids[@]}"; do [ "$pid" = "$jackd_pid" ] || kept+=("$pid"); done
  pids=("${kept[@]}")
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# True when the server named by JACK_DEFAULT_SERVER has an input and an output named like $1.
# A look that hangs (a server that waits for a client gone) counts as not there.
jack_has_ports() { [ "$(timeout 5 jack_lsp | grep -c "$1")" -ge 2 ]; }

# JACK keeps port metadata in a Berkeley DB in /dev/shm/jack_db-UID whose locks stay taken when
# their holder is killed: a server killed at the wrong moment leaves every later JACK program on
# the machine waiting for ever. With no server running it holds nothing anyone needs, so a server
# of ours starts on a fresh one.
fresh_jack_metadata() {
  pgrep -x jackd >/dev/null || pgrep -x jackdbus >/dev/null || rm -rf "/dev/shm/jack_db-$(id -u)"
}

# Starts the server named by JACK_DEFAULT_SERVER with a period of $1 frames (512 by default) and
# any further jackd options before the driver; sets jackd_pid. Its log goes to
# $work/jackd-NAME.log, shown when it does not come up.
start_jack() {
  local period=${1:-512}
  shift || true
  local log="$work/jackd-$JACK_DEFAULT_SERVER.log"
  fresh_jack_metadata
  jackd --no-realtime "$@" -t 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$period" >>"$log" 2>&1 &
  jackd_pid=$!
  pids+=("$jackd_pid")
  if ! wait_for 20 timeout 5 jack_lsp; then
    echo "jackd ($JACK_DEFAULT_SERVER, period $period) did not start:"
    cat "$log"
    exit 1
  fi
}
