"""The board of the Windows program under Wine, clicked with the real mouse
and heard at the sound server: a click plays its clip and cuts off the one
sounding, 暂停 pauses, a missing clip is silent. The Linux board tests, run
on the Windows program."""

import unittest

import effect_board_test as linux
import wine_program


@wine_program.needs_wine
class BoardTest(wine_program.PrefixTestCase, linux.EffectBoardTest):
    pass


@wine_program.needs_wine
class MissingClipTest(wine_program.PrefixTestCase, linux.MissingClipTest):
    pass


if __name__ == "__main__":
    unittest.main()
