#!/usr/bin/python3
"""Fills the client table of the JACK server named by JACK_DEFAULT_SERVER, as a machine with many
JACK programs does: no program can make a client while it is full. Writes the number of clients
it took to the file given once the table is full. On SIGUSR1 it closes a few of them, which the
server frees at once; on SIGTERM it closes the rest (seconds over hundreds) and ends. Each client
holds a segment of JACK's shared memory table, which is the whole machine's: a client killed
leaves its segment taken until a server starts again, so they are closed, never abandoned.

    fill_jack_clients.py FULL_FILE
"""

import os
import signal
import sys

import jack

FREED_AT_ONCE = 16

clients = []


def free_some(*_):
    for _ in range(min(FREED_AT_ONCE, len(clients))):
        clients.pop().close()


def close_all(*_):
    for client in clients:
        client.close()
    os._exit(0)


signal.signal(signal.SIGTERM, close_all)
signal.signal(signal.SIGUSR1, free_some)
while True:
    try:
        clients.append(jack.Client(f"waystation-filler-{len(clients)}", no_start_server=True))
    except jack.JackOpenError:
        break
with open(sys.argv[1] + ".part", "w") as f:
    f.write(f"{len(clients)}\n")
os.rename(sys.argv[1] + ".part", sys.argv[1])
while True:
    signal.pause()
