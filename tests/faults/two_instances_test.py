"""Two instances of the real program on one music.ini: boards of two
sessions of one user sharing a home (a second start in the same session
raises the first instead, see tests/remote). What one window adds and deletes
reaches the other window's list without a restart, and the other's 删除 then
removes exactly that line, as it does for changes made by hand in an editor.
Many random adds and deletes from two processes are tested in tests/playlist
(TwoProcesses)."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import playlist_driver as panel  # noqa: E402


@harness.needs_session
class TwoInstancesTest(unittest.TestCase):
    def test_a_window_follows_the_other_windows_changes(self):
        program_dir = os.path.dirname(harness.PROGRAM)
        with tempfile.TemporaryDirectory() as scratch:
            siren = os.path.join(scratch, "siren.mp3")
            bell = os.path.join(scratch, "[01] bell.mp3")
            shutil.copy(os.path.join(program_dir, "救护车.mp3"), siren)
            shutil.copy(os.path.join(program_dir, "敲钟声.mp3"), bell)
            env, ini = panel.program_env(scratch)
            os.makedirs(os.path.dirname(ini))
            with open(ini, "wb") as f:
                f.write(panel.HEADER + panel.entry("siren", siren))
            first = harness.RunningProgram(program_dir, env=env)
            second = None
            try:
                self.assertTrue(first.find_window(), "the first window did not appear")
                # Its list holds the siren, and it plays it.
                self.assertGreater(panel.heard_on_double_click(first, siren), 0.6)
                # Another session: its own runtime folder, so its own board.
                other_session = os.path.join(scratch, "other-session")
                os.mkdir(other_session, 0o700)
                second = harness.RunningProgram(
                    program_dir, env=dict(env, XDG_RUNTIME_DIR=other_session))
                self.assertTrue(second.find_window(), "the second window did not appear")
                # The second window adds the bell and deletes the siren.
                self.assertTrue(panel.add_through_dialog(second, bell))
                both = panel.HEADER + panel.entry("siren", siren) + panel.entry("[01] bell", bell)
                self.assertTrue(harness.wait_for(lambda: panel.read(ini) == both, 5))
                panel.delete_first(second)
                only_bell = panel.HEADER + panel.entry("[01] bell", bell)
                self.assertTrue(harness.wait_for(lambda: panel.read(ini) == only_bell, 5),
                                "music.ini holds %r" % panel.read(ini))
                # The first window's first item is now the bell, unrestarted.
                self.assertGreater(panel.heard_on_double_click(first, bell), 0.6,
                                   "the first window's list did not follow the file")
                panel.delete_first(first)
                self.assertTrue(harness.wait_for(lambda: panel.read(ini) == panel.HEADER, 5),
                                "music.ini holds %r" % panel.read(ini))
            finally:
                first.close()
                if second:
                    second.close()


if __name__ == "__main__":
    unittest.main()
