#!/usr/bin/env bash
# Runs a command with a JACK server of our own (dummy driver) as its default server.
#   on_jack.sh SERVER_NAME COMMAND [ARGUMENTS...]
# Use a fixed server name: JACK keeps at most 8 server names in shared memory.
set -uo pipefail
export JACK_DEFAULT_SERVER=$1
shift
work=$(mktemp -d)
source "$(dirname "$0")/jack.sh"
start_jack 512
"$@"
