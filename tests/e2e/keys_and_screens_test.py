"""Keys that must never lose the board, the window on a screen too small for
it, and the window system chosen on a Wayland desktop: the real program."""

import os
import resource
import time
import unittest

import harness
from effect_board_test import cell_centre

PISTOL = "手枪声音.mp3"  # the clip of cell (1, 1)

# Pressed in this order in one run, the first group right after start-up,
# before anything has been clicked. Tab and Shift+Tab go round every control
# that takes the focus (56) and further.
KEY_GROUPS = [
    ("arrows", ["Right", "Right", "Down", "Left", "Up", "Right"]),
    ("Home and End", ["End", "Home", "End"]),
    ("Page Up and Page Down", ["Next", "Next", "Prior", "Next"]),
    ("Ctrl+Tab", ["ctrl+Tab"] * 3),
    ("Ctrl+Shift+Tab", ["ctrl+shift+Tab"] * 3),
    ("Ctrl+Page Up and Ctrl+Page Down", ["ctrl+Next", "ctrl+Next", "ctrl+Prior", "ctrl+Next"]),
    ("Tab", ["Tab"] * 70),
    ("Shift+Tab", ["shift+Tab"] * 70),
    # Keys with the focus on every control in turn, the strip's own keys
    # tried wherever Tab stops.
    ("Tab, then Right, Home and Ctrl+Tab", ["Tab", "Right", "Home", "ctrl+Tab"] * 60),
]


def environment(**changes):
    """The test's environment without the test command's own platform
    choice (tools/run-tests.sh sets one for every test), with changes."""
    env = os.environ.copy()
    env.pop("QT_QPA_PLATFORM", None)
    for name, value in changes.items():
        env[name] = value
    return env


def is_viewable(window):
    return "IsViewable" in harness.run("xwininfo", "-id", window, check=False)


@harness.needs_session
class KeysNeverLoseTheBoardTest(unittest.TestCase):
    def setUp(self):
        self.program_dir = os.path.dirname(harness.PROGRAM)
        self.program = harness.RunningProgram(self.program_dir)
        self.assertTrue(self.program.find_window(), "the window did not appear")
        self.pistol = harness.decode(os.path.join(self.program_dir, PISTOL))

    def tearDown(self):
        self.program.close()

    def assert_heard_pistol(self, act, what):
        recorder = harness.Recorder()
        act()
        time.sleep(0.8)
        heard = recorder.stop()
        start = harness.first_sound(heard)
        self.assertIsNotNone(start, "nothing was heard after " + what)
        fit, _ = harness.best_match(heard[start:start + harness.RATE], self.pistol)
        self.assertGreater(fit, 0.6, "cell (1, 1) did not sound its clip after " + what)

    def click_first_cell(self):
        # Away first: a pointer already in place would never report the
        # move that the click waits for.
        harness.run("xdotool", "mousemove", "0", "0")
        self.program.click(*cell_centre(1, 1))

    def test_after_each_group_of_keys_page_one_answers_and_the_window_stays(self):
        for name, keys in KEY_GROUPS:
            with self.subTest(keys=name):
                self.program.press_keys(*keys)
                self.assertIsNone(self.program.process.poll(), name + " ended the program")
                self.assertTrue(is_viewable(self.program.window), name + " hid the window")
                self.assert_heard_pistol(self.click_first_cell, name)

        # The click left the focus on cell (1, 1): Space clicks it again.
        self.assert_heard_pistol(lambda: self.program.press_keys("space"), "Space")
        # And Esc still closes the window.
        self.program.press_keys("Escape")
        self.assertEqual(self.program.wait(10), 0)


@harness.needs_session
class SmallScreenTest(unittest.TestCase):
    def test_at_double_scale_the_title_bar_is_on_the_screen(self):
        # The session's screen is 1024 x 768; at 2x the window is larger.
        program = harness.RunningProgram(os.path.dirname(harness.PROGRAM),
                                         env=environment(QT_SCALE_FACTOR="2"))
        try:
            self.assertTrue(program.find_window(), "the window did not appear")
            # Placed once the window manager has framed it.
            harness.wait_for(lambda: min(program.outer_geometry()[:2]) >= 0, 5)
            x, y, width, height = program.outer_geometry()
            self.assertGreater(width, 1024)
            self.assertTrue(0 <= x < 1024 and 0 <= y < 768, (x, y))
        finally:
            program.close()


WAYLAND = {"WAYLAND_DISPLAY": "wayland-ravelko-test", "XDG_SESSION_TYPE": "wayland"}
# Qt names the plug-ins it is about to try when asked to (qt.qpa.plugin).
PLATFORM_LOG = {"QT_LOGGING_RULES": "qt.qpa.plugin=true"}


def platforms_tried(stderr):
    """The platform list Qt started from, e.g. "xcb" or "wayland;xcb"."""
    for line in stderr.splitlines():
        if "init_platform called with pluginNamesWithArguments" in line:
            return line.split('"')[1]
    return None


@harness.needs_session
class WaylandDesktopTest(unittest.TestCase):
    """A Wayland desktop as the program sees it: its variables are set (no
    compositor is needed for that) and the test's X server stands in for
    XWayland."""

    def test_the_program_goes_through_the_x_server_and_can_pin_itself(self):
        program = harness.RunningProgram(os.path.dirname(harness.PROGRAM),
                                         env=environment(**WAYLAND, **PLATFORM_LOG))
        try:
            self.assertTrue(program.find_window(), "no window on the X server")
            harness.run("xdotool", "mousemove", "0", "0")
            program.click(*cell_centre(7, 6))  # 置顶
            self.assertTrue(harness.wait_for(
                lambda: "_NET_WM_STATE_ABOVE" in harness.run(
                    "xprop", "-id", program.window, "_NET_WM_STATE", check=False), 5),
                "置顶 did not pin the window")
            program.press_keys("Escape")
            self.assertEqual(program.wait(10), 0)
            self.assertEqual(platforms_tried(program.process.stderr.read().decode()), "xcb")
        finally:
            program.close()

    def test_the_users_choice_and_an_absent_x_server_leave_the_choice_alone(self):
        cases = [
            # What the user set, and what Qt is then handed.
            ({"QT_QPA_PLATFORM": "offscreen"}, "offscreen"),
            ({"QT_QPA_PLATFORM": "xcb"}, "xcb"),
            # No X server answers there: Qt's own order for a Wayland session.
            ({"DISPLAY": ":4711"}, "wayland;xcb"),
        ]
        # A program that finds no platform aborts; it leaves no core file in
        # its folder.
        resource.setrlimit(resource.RLIMIT_CORE, (0, resource.getrlimit(resource.RLIMIT_CORE)[1]))
        for changes, expected in cases:
            with self.subTest(**changes):
                program = harness.RunningProgram(
                    os.path.dirname(harness.PROGRAM),
                    env=environment(**WAYLAND, **PLATFORM_LOG, **changes))
                try:
                    # The list is logged before any window exists; the program
                    # may stop early when no platform can start, which is Qt's
                    # business, not this test's.
                    stderr = program.process.stderr
                    os.set_blocking(stderr.fileno(), False)
                    seen = []

                    def logged():
                        chunk = stderr.read()
                        if chunk:
                            seen.append(chunk.decode(errors="replace"))
                        return platforms_tried("".join(seen))
                    self.assertEqual(harness.wait_for(logged, 15), expected)
                finally:
                    program.close()


if __name__ == "__main__":
    unittest.main()
