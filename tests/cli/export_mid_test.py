"""export-mid read back with mido, a MIDI file reader of its own: one track of format 0 whose
SysEx event at tick 0 is the program's current-sound dump.

usage: WAYSTATION_CLI=path/to/waystation-cli python3 export_mid_test.py EXAMPLES_DIR"""

import os
import subprocess
import sys
import tempfile
import unittest

import mido

CLI = os.environ["WAYSTATION_CLI"]
EXAMPLE = os.path.join(sys.argv.pop(1), "Warm Pad.syx")


def cli(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, check=False)


class ExportMid(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)
        with open(EXAMPLE, "rb") as f:
            self.dump = f.read()  # a current-sound dump, F0 .. F7

    def path(self, name):
        return os.path.join(self.work.name, name)

    def sysex_at_tick_zero(self, midi_path):
        song = mido.MidiFile(midi_path)
        self.assertEqual(song.type, 0)
        self.assertEqual(len(song.tracks), 1)
        tick, found = 0, []
        for message in song.tracks[0]:
            tick += message.time
            if message.type == "sysex":
                found.append((tick, bytes(message.data)))
        self.assertEqual(len(found), 1)
        self.assertEqual(found[0][0], 0)
        return found[0][1]

    def test_a_syx_gives_its_dump(self):
        result = cli("export-mid", EXAMPLE, self.path("Pad.mid"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.sysex_at_tick_zero(self.path("Pad.mid")), self.dump[1:-1])
        self.assertEqual(mido.MidiFile(self.path("Pad.mid")).tracks[0].name, "Warm Pad")

    def test_a_vxp_gives_the_dump_for_the_flavour_chosen(self):
        self.assertEqual(cli("convert", EXAMPLE, self.path("Pad.vxp")).returncode, 0)
        result = cli("export-mid", self.path("Pad.vxp"), self.path("Pad.mid"), "--flavour", "k")
        self.assertEqual(result.returncode, 0, result.stderr)
        expected = bytearray(self.dump[1:-1])
        expected[4] = 0x41  # the K-Station's device byte
        self.assertEqual(self.sysex_at_tick_zero(self.path("Pad.mid")), bytes(expected))

    def test_what_is_not_a_program_is_refused_and_nothing_written(self):
        for source in (self.path("none.syx"), self.path("Lib.asa")):
            with self.subTest(source=source):
                result = cli("export-mid", source, self.path("out.mid"))
                self.assertNotEqual(result.returncode, 0)
                self.assertTrue(result.stderr.strip())
                self.assertFalse(os.path.exists(self.path("out.mid")))


if __name__ == "__main__":
    unittest.main()
