"""Every clip cell of the board, clicked on the real window, is heard playing its own clip."""

import os
import sys
import time
import unittest

import harness

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "make_clips"))
import check_clips  # noqa: E402

TAB_CONTROL = (8, 176)
PERIOD = 1.2  # seconds between clicks: each clip is heard this long before the next cuts it off
COMPARED = 1.0  # seconds of each clip compared with what was heard
RATE = harness.RATE
SHIPPED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "clips")


def cell_centre(row, column):
    return (TAB_CONTROL[0] + 8 + 72 * (column - 1) + 32, TAB_CONTROL[1] + 40 + 40 * (row - 1) + 16)


def heard_from(heard, at, clip):
    """Whether `clip` is heard starting about `at` (samples) in `heard`."""
    window = heard[max(0, at - int(0.2 * RATE)): at + int((COMPARED + 0.4) * RATE)]
    fit, offset = harness.best_match(window, clip)
    late = offset / RATE - (at - max(0, at - int(0.2 * RATE))) / RATE
    return fit >= 0.6 and -0.2 <= late <= 0.4, "fit %.2f, %.0f ms late" % (fit, 1000 * late)


@harness.needs_session
class EveryCellHeardTest(unittest.TestCase):
    def test_each_clip_cell_sounds_its_own_clip(self):
        program_dir = os.path.dirname(harness.PROGRAM)
        self.program = harness.RunningProgram(program_dir)
        self.addCleanup(self.program.close)
        self.assertTrue(self.program.find_window(), "the window did not appear")
        cells = check_clips.clip_cells()
        # What each cell must sound like: the clip shipped for it.
        clips = {name: harness.decode(os.path.join(SHIPPED, name + ".mp3"))[: int(COMPARED * RATE)]
                 for _r, _c, name in cells}

        # All cells in one run, a click every PERIOD seconds.
        recorder = harness.Recorder()
        clicked = []
        start = time.monotonic()
        for i, (row, column, _name) in enumerate(cells):
            time.sleep(max(0.0, start + i * PERIOD - time.monotonic()))
            clicked.append(time.monotonic() - start)
            self.program.click(*cell_centre(row, column))
        time.sleep(PERIOD)
        heard = recorder.stop()
        first = harness.first_sound(heard)
        self.assertIsNotNone(first, "nothing was heard")
        # Each clip should start where the first did plus the time between the clicks.
        unsure = [(row, column, name) for i, (row, column, name) in enumerate(cells)
                  if not heard_from(heard, first + int(clicked[i] * RATE), clips[name])[0]]

        # A loaded machine can stall the recording or a click for a moment:
        # a cell that was not recognised there is clicked again on its own.
        missed = []
        for row, column, name in unsure:
            recorder = harness.Recorder()
            self.program.click(*cell_centre(row, column))
            time.sleep(PERIOD)
            alone = recorder.stop()
            at = harness.first_sound(alone)
            ok, why = heard_from(alone, at, clips[name]) if at is not None else (False, "silent")
            if not ok:
                missed.append("%s (%d,%d): %s" % (name, row, column, why))
        self.assertEqual(missed, [])
        self.assertLess(len(unsure), len(cells) // 4, "too many cells only heard when clicked alone: %s" % unsure)
        self.assertIsNone(self.program.process.poll())


if __name__ == "__main__":
    unittest.main()
