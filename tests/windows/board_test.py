"""The board of the Windows program under Wine, clicked with the real mouse
and heard at the sound server: a click plays its clip and cuts off the one
sounding, 暂停 pauses, a missing clip is silent. The Linux board tests, run
on the Windows program."""

import unittest

import effect_board_test as linux
import harness
import wine_program


@wine_program.needs_wine
class BoardTest(wine_program.PrefixTestCase, linux.EffectBoardTest):
    def setUp(self):
        super().setUp()
        # The first clip after start also opens Wine's sound system, which
        # takes a second or two and may stutter as it starts (figures in
        # click_latency_under_wine.py); the timings these tests check are
        # those of a board already heard once.
        recorder = harness.Recorder()
        self.program.click(*linux.cell_centre(1, 1))
        heard = recorder.stop()
        self.program.click(*linux.cell_centre(7, 5))  # 暂停
        self.assertIsNotNone(harness.first_sound(heard), "the first clip was not heard")


@wine_program.needs_wine
class MissingClipTest(wine_program.PrefixTestCase, linux.MissingClipTest):
    pass


if __name__ == "__main__":
    unittest.main()
