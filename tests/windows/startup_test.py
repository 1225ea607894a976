"""Start-up and Esc of the Windows program under Wine: one top-level window
with the description's title, centred with its outer size, and Esc ends the
process with status 0."""

import unittest

import harness
import wine_program

OUTER = (774, 585)


@wine_program.needs_wine
class StartupTest(wine_program.PrefixTestCase):
    def test_window_is_centred_with_its_outer_size(self):
        program = self.start()
        geometry = program.win32_geometry()
        self.assertIsNotNone(geometry, "Windows knows no window titled " + harness.TITLE)
        screen = [int(v) for v in harness.run("xdotool", "getdisplaygeometry").split()]
        centred = ((screen[0] - OUTER[0]) // 2, (screen[1] - OUTER[1]) // 2)
        self.assertEqual(geometry["window"], centred + OUTER)
        # The X window is the client area: the window manager's frame takes
        # the place of the frame Windows would draw.
        self.assertEqual(program.client_geometry(), geometry["client"])
        x, y, w, h = geometry["client"]
        self.assertTrue(centred[0] <= x and x + w <= centred[0] + OUTER[0]
                        and centred[1] <= y and y + h <= centred[1] + OUTER[1], geometry)

    def test_one_top_level_window(self):
        program = self.start()
        shown = harness.run("xdotool", "search", "--all", "--onlyvisible", "--pid",
                            str(program.process.pid), "--name", ".", check=False).split()
        self.assertEqual(shown, [program.window])

    def test_escape_ends_with_status_zero(self):
        program = self.start()
        program.press_keys("Escape")
        self.assertEqual(program.wait(30), 0, program.output())


if __name__ == "__main__":
    unittest.main()
