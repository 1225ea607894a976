"""The board, clicked with the real mouse, heard at the sound server."""

import os
import tempfile
import time
import unittest

import harness

TAB_CONTROL = (8, 176)


def cell_centre(row, column):
    """A grid cell's centre in the window's client area."""
    return (TAB_CONTROL[0] + 8 + 72 * (column - 1) + 32, TAB_CONTROL[1] + 40 + 40 * (row - 1) + 16)


@harness.needs_session
class EffectBoardTest(unittest.TestCase):
    def setUp(self):
        self.program_dir = os.path.dirname(harness.PROGRAM)
        self.program = harness.RunningProgram(self.program_dir)
        self.assertTrue(self.program.find_window(), "the window did not appear")

    def tearDown(self):
        self.program.close()

    def clip(self, name):
        return harness.decode(os.path.join(self.program_dir, name))

    def test_a_click_plays_its_clip_and_the_next_click_cuts_it_off(self):
        recorder = harness.Recorder()
        self.program.click(*cell_centre(5, 3))  # 砸玻璃
        time.sleep(0.8)
        self.program.click(*cell_centre(2, 2))  # 救护车
        time.sleep(2.0)
        heard = recorder.stop()
        start = harness.first_sound(heard)
        self.assertIsNotNone(start, "nothing was heard")
        heard = heard[start:]

        rate = harness.RATE
        glass = self.clip("砸玻璃声音.mp3")
        siren = self.clip("救护车.mp3")
        # The glass is heard from its beginning...
        # (Envelopes of the same sound correlate near 1; a loaded machine's
        # scheduling jitter costs a little, another clip costs far more.)
        fit, at = harness.best_match(heard[: rate], glass[: rate // 2])
        self.assertGreater(fit, 0.6)
        self.assertGreater(fit, harness.envelope_match(heard[: rate], siren[: rate // 2]))
        self.assertLess(at, rate // 10)
        # ...then the siren from its beginning, about when the second click came.
        fit, cut = harness.best_match(heard, siren[: rate])
        self.assertGreater(fit, 0.6)
        self.assertTrue(0.4 * rate < cut < 1.6 * rate, cut / rate)
        # After the cut the rest of the glass is not heard with it.
        after = heard[cut: cut + rate]
        glass_rest = glass[cut - at: cut - at + rate]
        self.assertLess(harness.envelope_match(after, glass_rest),
                        harness.envelope_match(after, siren[: rate]) - 0.2)

    def test_pause_silences_the_clip(self):
        recorder = harness.Recorder()
        self.program.click(*cell_centre(2, 2))  # 救护车, three seconds long
        time.sleep(0.6)
        self.program.click(*cell_centre(7, 5))  # 暂停
        time.sleep(1.0)
        heard = recorder.stop()
        self.assertIsNotNone(harness.first_sound(heard))
        # Nothing after the pause (the recorder's own tail is 2.5 s long).
        self.assertIsNone(harness.first_sound(heard[-int(3.0 * harness.RATE):]),
                          "sound went on after 暂停")
        self.assertIsNone(self.program.process.poll())


@harness.needs_session
class MissingClipTest(unittest.TestCase):
    def test_a_missing_clip_is_silent_and_stops_the_sounding_one(self):
        with tempfile.TemporaryDirectory() as scratch:
            folder = harness.copy_program(os.path.join(scratch, "ravelko"))
            os.unlink(os.path.join(folder, "砸玻璃声音.mp3"))
            program = harness.RunningProgram(folder)
            try:
                self.assertTrue(program.find_window())
                recorder = harness.Recorder()
                program.click(*cell_centre(2, 2))  # 救护车
                time.sleep(0.6)
                program.click(*cell_centre(5, 3))  # 砸玻璃, absent
                time.sleep(1.0)
                heard = recorder.stop()
                self.assertIsNotNone(harness.first_sound(heard))
                self.assertIsNone(harness.first_sound(heard[-int(3.0 * harness.RATE):]))
                self.assertIsNone(program.process.poll(), "the program stopped")
                self.assertEqual(harness.run("xdotool", "search", "--name", "^错误$",
                                             check=False), "")
            finally:
                program.close()


if __name__ == "__main__":
    unittest.main()
