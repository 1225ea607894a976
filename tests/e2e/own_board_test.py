"""The host's own board on the real program, heard at the real sound server:
sounds of every format taken onto cells through the cell menu and the file
dialog, evenly loud, kept across a restart without their originals, given
back with 恢复默认, and files that cannot be taken changing nothing."""

import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import wave

import harness
import playlist_driver as dialog

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "faults"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench", "soak"))
from sound_server import SinkRecording  # noqa: E402
from sound_server_faults_test import cell_centre  # noqa: E402
import soak  # noqa: E402

FIXTURES = os.path.join(HERE, "..", "fixtures", "audio")
# The first item of a clip cell's menu, and the third.
REPLACE, RESTORE = 1, 3
HEARD = 2000  # a tone this loud (in sample units) sounds
# How long a step may take before it counts as not coming: generous, since
# the sanitizer builds decode and measure a sound several times slower; a
# step that comes ends the wait at once.
SLOW_STEP = 30


def write_tone(path, hz, amplitude, seconds, rate=22050):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(array.array("h", (int(amplitude * math.sin(2 * math.pi * hz * n / rate))
                                          for n in range(int(seconds * rate)))).tobytes())


def loudest(samples, hz):
    return max((step[0] for step in soak.tone_levels(list(samples), [hz])), default=0.0)


@harness.needs_session
class OwnBoardTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.scratch, "config"),
                        XDG_DATA_HOME=os.path.join(self.scratch, "data"))
        self.ini = os.path.join(self.scratch, "config", "ravelko", "board.ini")
        self.sounds = os.path.join(self.scratch, "data", "ravelko", "sounds")
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.close()

    def start(self):
        program = harness.RunningProgram(os.path.dirname(harness.PROGRAM), env=self.env)
        self.programs.append(program)
        self.assertTrue(program.find_window(), "the window did not appear")
        return program

    def board_ini(self):
        return dialog.read(self.ini) or b""

    def menu_item(self, program, cell, item):
        """Right-clicks the cell and picks its menu's item-th item by keys."""
        before = len(self.windows(program))
        program.click(*cell_centre(*cell), button=3)
        self.assertTrue(harness.wait_for(lambda: len(self.windows(program)) > before, SLOW_STEP),
                        "no menu opened")
        harness.run("xdotool", "key", *(["Down"] * item), "Return")

    def take(self, program, cell, path):
        """Takes the file onto the cell through its menu and the dialog; waits
        until board.ini names the cell or the program said why not."""
        before = self.board_ini()
        self.menu_item(program, cell, REPLACE)
        chooser = harness.wait_for(lambda: dialog.dialog_window(program), SLOW_STEP)
        self.assertTrue(chooser, "no file dialog")
        harness.run("xdotool", "windowactivate", "--sync", chooser, check=False)
        harness.run("xdotool", "key", "--clearmodifiers", "ctrl+a")
        harness.run("xdotool", "type", "--delay", "15", path)
        for _ in range(3):
            harness.run("xdotool", "key", "--clearmodifiers", "Return")
            if harness.wait_for(lambda: dialog.dialog_window(program) != chooser, 1.5):
                break
        return harness.wait_for(
            lambda: self.board_ini() != before or self.message_box(program), 2 * SLOW_STEP)

    def windows(self, program):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid),
                               "--name", ""], capture_output=True, text=True).stdout.split()

    def message_box(self, program):
        out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                              str(program.process.pid), "--name", "^Ravelko$"],
                             capture_output=True, text=True).stdout.split()
        return out[0] if out else None

    def listen(self, program, cells, each=1.0):
        recording = SinkRecording(rate=soak.RATE)
        for cell in cells:
            program.click(*cell_centre(*cell))
            time.sleep(each)
        return recording.stop()

    def test_every_format_taken_onto_a_cell_is_heard_at_its_pitch(self):
        program = self.start()
        takes = [((1, 1), "steady_500.wav", 500), ((1, 2), "steady_900.flac", 900),
                 ((1, 3), "steady_1300.ogg", 1300), ((1, 4), "steady_1700.opus", 1700)]
        for cell, name, _ in takes:
            original = os.path.join(self.scratch, name)
            shutil.copy(os.path.join(FIXTURES, name), original)
            self.assertTrue(self.take(program, cell, original), name)
            self.assertIsNone(self.message_box(program), name)
        heard = self.listen(program, [cell for cell, _, _ in takes])
        for _, name, hz in takes:
            with self.subTest(name=name):
                self.assertGreater(loudest(heard, hz), HEARD)

    def test_sounds_30_db_apart_are_heard_within_3_db(self):
        program = self.start()
        loud, quiet = os.path.join(self.scratch, "loud.wav"), os.path.join(self.scratch, "quiet.wav")
        # Near full scale, and 30 dB under it: both within the gain's limits
        # (a cut of 12 dB, a lift of 18 dB).
        write_tone(loud, 700, 30000, 1.5)
        write_tone(quiet, 700, 30000 / 31.6, 1.5)
        self.assertTrue(self.take(program, (2, 1), loud))
        self.assertTrue(self.take(program, (2, 2), quiet))
        levels = [loudest(self.listen(program, [cell], 1.2), 700) for cell in [(2, 1), (2, 2)]]
        self.assertGreater(min(levels), HEARD, levels)
        self.assertLess(abs(20 * math.log10(levels[0] / levels[1])), 3.0, levels)

    def test_a_restart_without_the_original_keeps_the_sound_and_restore_gives_the_clip_back(self):
        program = self.start()
        original = os.path.join(self.scratch, "mine.wav")
        shutil.copy(os.path.join(FIXTURES, "steady_500.wav"), original)
        self.assertTrue(self.take(program, (1, 1), original))
        program.close()
        os.remove(original)
        program = self.start()
        time.sleep(0.5)
        self.assertGreater(loudest(self.listen(program, [(1, 1)]), 500), HEARD)
        self.menu_item(program, (1, 1), RESTORE)
        self.assertTrue(harness.wait_for(lambda: b"[1,1]" not in self.board_ini(), 10))
        self.assertLess(loudest(self.listen(program, [(1, 1)]), 500), HEARD)

    def test_files_that_cannot_be_taken_change_nothing_and_say_why(self):
        program = self.start()
        original = os.path.join(self.scratch, "mine.wav")
        shutil.copy(os.path.join(FIXTURES, "steady_500.wav"), original)
        self.assertTrue(self.take(program, (1, 1), original))
        kept = self.board_ini()
        copies = sorted(os.listdir(self.sounds))

        text = os.path.join(self.scratch, "notes.mp3")
        with open(text, "w") as f:
            f.write("only text\n")
        too_long = os.path.join(self.scratch, "long.wav")
        write_tone(too_long, 300, 8000, 601, rate=8000)
        for path in (text, too_long):
            with self.subTest(path=os.path.basename(path)):
                self.assertTrue(self.take(program, (1, 1), path))
                box = harness.wait_for(lambda: self.message_box(program), 10)
                self.assertTrue(box, "nothing was said")
                harness.run("xdotool", "windowactivate", "--sync", box, check=False)
                harness.run("xdotool", "key", "Return")
                harness.wait_for(lambda: not self.message_box(program), 5)
                self.assertEqual(self.board_ini(), kept)
                self.assertEqual(sorted(os.listdir(self.sounds)), copies)
        self.assertGreater(loudest(self.listen(program, [(1, 1)]), 500), HEARD)

    def block_sounds_folder(self):
        # A folder under a plain file cannot be made, even by root.
        blocker = os.path.join(self.scratch, "blocker")
        open(blocker, "w").close()
        self.env["XDG_DATA_HOME"] = blocker

    def test_a_data_folder_that_cannot_be_written_changes_nothing(self):
        self.block_sounds_folder()
        program = self.start()
        original = os.path.join(self.scratch, "mine.wav")
        shutil.copy(os.path.join(FIXTURES, "steady_500.wav"), original)
        self.assertTrue(self.take(program, (1, 1), original))
        self.assertTrue(harness.wait_for(lambda: self.message_box(program), 10))
        self.assertEqual(self.board_ini(), b"")


if __name__ == "__main__":
    unittest.main()
