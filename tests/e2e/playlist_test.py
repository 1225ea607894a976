"""The playlist in the real program: an entry from music.ini is listed and a
double-click plays it through the sound server, whatever its file name and
whatever audio format it holds."""

import os
import shutil
import tempfile
import unittest

import harness
import playlist_driver as panel


@harness.needs_session
class PlaylistTest(unittest.TestCase):
    def test_an_entry_outside_gbk_is_listed_and_plays(self):
        with tempfile.TemporaryDirectory() as scratch:
            song = os.path.join(scratch, "노래 🎵.mp3")
            shutil.copy(os.path.join(os.path.dirname(harness.PROGRAM), "救护车.mp3"), song)
            env, ini = panel.program_env(scratch)
            os.makedirs(os.path.dirname(ini))
            content = panel.HEADER + panel.entry("노래 🎵", song)
            with open(ini, "wb") as f:
                f.write(content)
            program = harness.RunningProgram(os.path.dirname(harness.PROGRAM), env=env)
            try:
                self.assertTrue(program.find_window())
                self.assertGreater(panel.heard_on_double_click(program, song), 0.6)
                self.assertEqual(panel.read(ini), content, "the file was changed")
            finally:
                program.close()

    def test_a_wav_added_through_the_dialog_is_heard(self):
        """The dialog offers WAV files, and one added plays: the player tells
        its format by its content."""
        with tempfile.TemporaryDirectory() as scratch:
            clip = os.path.join(os.path.dirname(harness.PROGRAM), "救护车.mp3")
            song = os.path.join(scratch, "Siren.wav")
            harness.run("mpg123", "-q", "-w", song, clip)
            env, ini = panel.program_env(scratch)
            program = harness.RunningProgram(os.path.dirname(harness.PROGRAM), env=env)
            try:
                self.assertTrue(program.find_window())
                self.assertTrue(panel.add_through_dialog(program, song))
                expected = panel.HEADER + panel.entry("Siren", song)
                self.assertTrue(harness.wait_for(lambda: panel.read(ini) == expected, 5),
                                "music.ini holds %r" % panel.read(ini))
                self.assertGreater(panel.heard_on_double_click(program, clip), 0.6)
            finally:
                program.close()


if __name__ == "__main__":
    unittest.main()
