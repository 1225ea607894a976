"""Start-up, window placement, Esc and exit status of the real program."""

import os
import tempfile
import time
import unittest

import harness


@harness.needs_session
class StartupTest(unittest.TestCase):
    def setUp(self):
        self.program_dir = os.path.dirname(harness.PROGRAM)
        self.running = []

    def tearDown(self):
        for program in self.running:
            program.close()

    def start(self, args=(), cwd=None):
        program = harness.RunningProgram(self.program_dir, args=args, cwd=cwd)
        self.running.append(program)
        self.assertTrue(program.find_window(), "the window did not appear")
        return program

    def test_window_is_centred_with_its_outer_size(self):
        program = self.start()
        # The session's screen is 1024 x 768.
        self.assertEqual(program.outer_geometry(), (125, 91, 774, 585))

    def test_started_elsewhere_runs_in_its_own_folder(self):
        # Arguments are commands for a running board (tests/remote).
        with tempfile.TemporaryDirectory() as elsewhere:
            program = self.start(cwd=elsewhere)
            cwd = os.readlink("/proc/%d/cwd" % program.process.pid)
            self.assertEqual(os.path.realpath(cwd), os.path.realpath(self.program_dir))

    def test_escape_closes_with_status_zero_but_shift_escape_does_not(self):
        program = self.start()
        program.press_keys("shift+Escape")
        program.press_keys("ctrl+Escape")
        time.sleep(0.5)
        self.assertIsNone(program.process.poll(), "a modified Esc closed the window")
        program.press_keys("Escape")
        self.assertEqual(program.wait(10), 0)

    def test_close_box_ends_with_status_zero(self):
        program = self.start()
        # The window manager's close (Alt+F4 in openbox) asks the window to
        # close, as the close box does.
        program.press_keys("alt+F4")
        self.assertEqual(program.wait(10), 0)

    def test_a_second_start_leaves_one_board(self):
        # It raises the first and ends (tests/remote); two boards of one
        # session never run side by side.
        first = self.start()
        second = harness.RunningProgram(self.program_dir)
        self.running.append(second)
        self.assertEqual(second.wait(10), 0)
        self.assertIsNone(first.process.poll())
        first.press_keys("Escape")
        self.assertEqual(first.wait(10), 0)

if __name__ == "__main__":
    unittest.main()
