"""File names from real music folders through the real program: each is
picked in the real dialog (its path typed as a host may), listed, played and
heard, listed and heard again after a restart, then deleted, with music.ini
checked byte for byte at every step. The full table of names runs through the
real dialog and list in tests/playlist_panel; this is the subset that broke."""

import os
import shutil
import tempfile
import unittest

import harness
import playlist_driver as panel

# file name, the name listed for it, the clip it carries (each distinct).
CASES = [
    ("[01] Dog.mp3", "[01] Dog", "狗叫.mp3"),
    ("[MV] glass.mp3", "[MV] glass", "砸玻璃声音.mp3"),
    ("a=b.mp3", "a＝b", "救护车.mp3"),
    ("no extension", "no extension", "敲钟声.mp3"),
]


@harness.needs_session
class PlaylistNamesTest(unittest.TestCase):
    def setUp(self):
        self.program_dir = os.path.dirname(harness.PROGRAM)
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.music = os.path.join(scratch.name, "music")
        os.makedirs(self.music)
        self.env, self.ini = panel.program_env(scratch.name)
        self.program = None
        self.addCleanup(lambda: self.program and self.program.close())

    def start(self):
        if self.program:
            self.program.close()
        self.program = harness.RunningProgram(self.program_dir, env=self.env)
        self.assertTrue(self.program.find_window(), "the window did not appear")

    def test_names_that_once_broke_round_trip(self):
        for file_name, listed, clip in CASES:
            with self.subTest(file_name):
                path = os.path.join(self.music, file_name)
                shutil.copy(os.path.join(self.program_dir, clip), path)
                expected = panel.HEADER + panel.entry(listed, path)
                self.start()
                self.assertTrue(panel.add_through_dialog(self.program, path))
                self.assertTrue(harness.wait_for(lambda: panel.read(self.ini) == expected, 5),
                                "music.ini holds %r" % panel.read(self.ini))
                self.assertGreater(panel.heard_on_double_click(self.program, path), 0.6,
                                   "not heard after 添加")
                self.start()  # a restart lists it again
                self.assertGreater(panel.heard_on_double_click(self.program, path), 0.6,
                                   "not heard after a restart")
                panel.delete_first(self.program)
                self.assertTrue(harness.wait_for(lambda: panel.read(self.ini) == panel.HEADER, 5),
                                "删除 left %r" % panel.read(self.ini))


if __name__ == "__main__":
    unittest.main()
