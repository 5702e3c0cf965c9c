#!/usr/bin/python3
"""A synthesizer written straight on the JACK client library, independent of Waystation's code.

Answers the four requests of an A-Station (device byte 0x40) from memory filled by a formula,
stores program dumps, and on SIGTERM writes every message it received, one hex line each, to
the log file given as the first argument. With a second file, it also writes there the sample
rate and then, for each message, the JACK frame it arrived at and its hex bytes: the cable's own
clock, whatever the sender's timers did.

    jack_peer.py LOG [FRAMES]
"""

import signal
import sys
import threading

import jack

HEADER = bytes([0xF0, 0x00, 0x20, 0x29, 0x01, 0x40, 0x7F])


def program_params(program):
    return bytes((program * 7 + i * 3) % 128 for i in range(128))


GLOBALS = bytes((i * 5 + 1) % 128 for i in range(256))
memory = {p: program_params(p) for p in range(100, 500)}
received = []
arrived_at = []  # the frame of each message received
replies = []
lock = threading.Lock()


def frame(body):
    return HEADER + bytes(body) + b"\xF7"


def answer(m):
    if len(m) != 14 or m[:7] != HEADER or m[-1] != 0xF7:
        return None
    kind, bank, number = m[7], m[11], m[12]
    if kind == 0x42:
        first = bank * 100 + (number & ~1)
        if 100 <= first <= 498:
            body = bytes([0x02, bank, 0x08, 0x06, bank, number & ~1])
            return frame(body + memory[first] + memory[first + 1])
    if kind == 0x41:
        program = bank * 100 + number
        if program in memory:
            return frame(bytes([0x01, bank, 0x08, 0x06, bank, number]) + memory[program])
    if kind == 0x43:
        return frame(bytes([0x03, 0, 0x08, 0x06, 0, 0]) + GLOBALS)
    return None


def store(m):
    if len(m) == 142 and m[:7] == HEADER and m[7] == 0x01 and m[-1] == 0xF7:
        program = m[11] * 100 + m[12]
        if program in memory:
            memory[program] = bytes(m[13:141])


client = jack.Client("py-synth", no_start_server=True)
inport = client.midi_inports.register("in")
outport = client.midi_outports.register("out")


@client.set_process_callback
def process(frames):
    outport.clear_buffer()
    cycle_start = client.last_frame_time
    for offset, data in inport.incoming_midi_events():
        m = bytes(data)
        with lock:
            received.append(m)
            arrived_at.append(cycle_start + offset)
        reply = answer(m)
        if reply is not None:
            replies.append(reply)
        else:
            store(m)
    while replies:
        outport.write_midi_event(0, replies.pop(0))


stop = threading.Event()
signal.signal(signal.SIGTERM, lambda *_: stop.set())
signal.signal(signal.SIGINT, lambda *_: stop.set())
with client:
    rate = client.samplerate
    print("py-synth ready", flush=True)
    stop.wait()
with lock, open(sys.argv[1], "w") as log:
    for m in received:
        log.write(m.hex() + "\n")
if len(sys.argv) > 2:
    with lock, open(sys.argv[2], "w") as frames:
        frames.write(f"{rate}\n")
        for at, m in zip(arrived_at, received):
            frames.write(f"{at} {m.hex()}\n")
