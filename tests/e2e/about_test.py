"""The right-click menu's last item, 关于 Ravelko, opens the dialog with the
clips' credits: the real program, its real menu, real keys."""

import os
import subprocess
import time
import unittest

import harness

ABOUT_TITLE = "关于 Ravelko"
BANNER = (385, 100)  # on the banner picture, away from every button and the playlist


def about_windows(pid):
    return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                           "--name", "^" + ABOUT_TITLE + "$"], capture_output=True, text=True).stdout.split()


@harness.needs_session
class AboutItemTest(unittest.TestCase):
    def test_the_last_item_of_the_right_click_menu_opens_the_about_dialog(self):
        program = harness.RunningProgram(os.path.dirname(harness.PROGRAM))
        self.addCleanup(program.close)
        self.assertTrue(program.find_window(), "the window did not appear")
        program.click(*BANNER, button=3)
        time.sleep(0.5)
        # Up from a menu just opened selects its last item.
        harness.run("xdotool", "key", "Up", "Return")
        found = harness.wait_for(lambda: about_windows(program.process.pid), 10)
        self.assertTrue(found, "no %s window" % ABOUT_TITLE)
        # Closing the dialog leaves the program running.
        harness.run("xdotool", "windowactivate", "--sync", found[0], check=False)
        harness.run("xdotool", "key", "Escape")
        self.assertTrue(harness.wait_for(lambda: not about_windows(program.process.pid), 10))
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
