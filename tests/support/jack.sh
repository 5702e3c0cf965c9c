# Shared by the shell tests that run a JACK server of their own with its dummy driver.
# Source it after setting `work` (a scratch folder); it sets an EXIT trap (also taken on INT and
# TERM) that ends every process in `pids`, stops every server started, and removes `work`.
#
# JACK keeps a table of at most 8 servers for the whole machine (/dev/shm/jack-shm-registry). A
# server leaves it only when it stops on SIGTERM; one killed keeps its entry until a server of
# the same name starts, and a full table stops a server of any other name from starting. So every
# server stopped here that did not end that way is started once more under its name and stopped
# properly.
export JACK_NO_AUDIO_RESERVATION=1
pids=()
declare -A jack_servers=()  # the last server started under each name: its process

# How long a server may take to stop on SIGTERM; a frozen and thawed one can take much longer,
# and is then killed and reclaimed.
jack_stop_limit=20

# Ends process $1: SIGTERM (and SIGCONT, for one frozen), then SIGKILL after $2 seconds. True
# when it ended on the SIGTERM with status 0; false when it had to be killed or was not ours to
# wait for any more (reaped by the test after killing it).
end_process() {
  local pid=$1 end=$((SECONDS + $2)) status
  kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < end)); do sleep 0.05; done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=$?
  [ "$status" -eq 0 ]
}

# Stops the server $2 (process $1) so that it leaves JACK's table, and removes the semaphores
# its clients left in /dev/shm.
stop_server() {
  local pid=$1 name=$2 again
  if ! end_process "$pid" "$jack_stop_limit"; then
    JACK_DEFAULT_SERVER=$name jackd --no-realtime -t 10000 -n "$name" -d dummy -r 48000 -p 512 \
      >>"$work/jackd-$name-reclaimed.log" 2>&1 &
    again=$!
    wait_for 20 env JACK_DEFAULT_SERVER="$name" timeout 5 jack_lsp
    end_process "$again" "$jack_stop_limit" || echo "jackd ($name) did not stop: its entry stays in JACK's table"
  fi
  rm -f /dev/shm/jack_sem."$(id -u)_${name}"_*
}

# Ends the processes started, newest first, then the servers.
stop_started() {
  local i name
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null && kill -CONT "${pids[i]}" 2>/dev/null
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do end_process "${pids[i]}" 5; done
  pids=()
  for name in "${!jack_servers[@]}"; do stop_server "${jack_servers[$name]}" "$name"; done
  jack_servers=()
  rm -rf "$work"
}
trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Stops the server named by JACK_DEFAULT_SERVER (see stop_server) and forgets it.
stop_jack() {
  stop_server "$jackd_pid" "$JACK_DEFAULT_SERVER"
  unset "jack_servers[$JACK_DEFAULT_SERVER]"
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
# any further jackd options before the driver; sets jackd_pid. A server of that name started
# here before is stopped first. Its log goes to $work/jackd-NAME.log, shown when it does not
# come up.
start_jack() {
  local period=${1:-512}
  shift || true
  local log="$work/jackd-$JACK_DEFAULT_SERVER.log"
  local earlier=${jack_servers[$JACK_DEFAULT_SERVER]:-}
  # One the test killed has its entry reclaimed by the new one; one still running is stopped.
  if [ -n "$earlier" ] && kill -0 "$earlier" 2>/dev/null; then end_process "$earlier" "$jack_stop_limit"; fi
  fresh_jack_metadata
  jackd --no-realtime "$@" -t 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$period" >>"$log" 2>&1 &
  jackd_pid=$!
  jack_servers[$JACK_DEFAULT_SERVER]=$jackd_pid
  if ! wait_for 20 timeout 5 jack_lsp; then
    echo "jackd ($JACK_DEFAULT_SERVER, period $period) did not start:"
    cat "$log"
    exit 1
  fi
}
