#!/usr/bin/python3
"""Fills the client table of the JACK server named by JACK_DEFAULT_SERVER, as a machine with many
JACK programs does: no program can make a client while it runs. Writes the number of clients it
took to the file given once the table is full; on SIGTERM it ends at once, and the server frees
the table.

    fill_jack_clients.py FULL_FILE
"""

import os
import signal
import sys

import jack

signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
clients = []
while True:
    try:
        clients.append(jack.Client(f"waystation-filler-{len(clients)}", no_start_server=True))
    except jack.JackOpenError:
        break
with open(sys.argv[1] + ".part", "w") as f:
    f.write(f"{len(clients)}\n")
os.rename(sys.argv[1] + ".part", sys.argv[1])
signal.pause()
