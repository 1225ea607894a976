"""The playlist in the real program: an entry from music.ini is listed and a
double-click plays it through the sound server, whatever its file name."""

import os
import shutil
import tempfile
import time
import unittest

import harness

LIST_BOX = (544, 200)


@harness.needs_session
class PlaylistTest(unittest.TestCase):
    def test_an_entry_outside_gbk_is_listed_and_plays(self):
        program_dir = os.path.dirname(harness.PROGRAM)
        with tempfile.TemporaryDirectory() as scratch:
            song = os.path.join(scratch, "노래 🎵.mp3")
            shutil.copy(os.path.join(program_dir, "救护车.mp3"), song)
            config = os.path.join(scratch, "config")
            os.makedirs(os.path.join(config, "ravelko"))
            entry = "[音乐]\r\n노래 🎵=" + song + "\r\n"
            with open(os.path.join(config, "ravelko", "music.ini"), "wb") as f:
                f.write(entry.encode("gb18030"))
            env = dict(os.environ, XDG_CONFIG_HOME=config)
            program = harness.RunningProgram(program_dir, env=env)
            try:
                self.assertTrue(program.find_window())
                recorder = harness.Recorder()
                x, y = LIST_BOX[0] + 40, LIST_BOX[1] + 12  # the first item
                cx, cy, _, _ = program.client_geometry()
                harness.run("xdotool", "mousemove", "--sync", str(cx + x), str(cy + y))
                harness.run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
                time.sleep(1.5)
                heard = recorder.stop()
                siren = harness.decode(song)
                self.assertGreater(harness.envelope_match(heard, siren[: harness.RATE]), 0.6)
                # The file is left as it was.
                with open(os.path.join(config, "ravelko", "music.ini"), "rb") as f:
                    self.assertEqual(f.read(), entry.encode("gb18030"))
            finally:
                program.close()


if __name__ == "__main__":
    unittest.main()
