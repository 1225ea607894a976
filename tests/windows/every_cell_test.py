"""Every clip cell of the Windows program's board, clicked under Wine, is
heard at the sound server playing its own clip: the Linux test of all 46
cells, run on the Windows program."""

import unittest

import every_cell_heard_test as linux
import wine_program


@wine_program.needs_wine
class EveryCellHeardTest(wine_program.PrefixTestCase, linux.EveryCellHeardTest):
    pass


if __name__ == "__main__":
    unittest.main()
