"""The host's own board on the Windows program under Wine. The Linux
own-board tests run on it: sounds of every format taken onto cells through
the cell menu and the real file dialog, heard evenly loud, kept across a
restart without their originals, given back with 恢复默认, and files that
cannot be taken changing nothing and said. Then the Windows dialogs: a
caption typed in 改名…, a key pressed in 快捷键… and acting, and board.ini
changed by hand while the board runs taking its new keys."""

import os
import shutil
import time
import unittest

import harness
import own_board_test as linux
import wine_program

RENAME, HOTKEY = 2, 4


def board_folder(prefix):
    """Where the Windows program keeps board.ini and the host's sounds."""
    return os.path.join(prefix.appdata, "Ravelko")


@wine_program.needs_wine
class OwnBoardTest(wine_program.PrefixTestCase, linux.OwnBoardTest):
    def setUp(self):
        super().setUp()
        folder = board_folder(self.prefix)
        # The prefix is the class's: each test starts from the shipped board.
        shutil.rmtree(folder, ignore_errors=True)
        self.ini = os.path.join(folder, "board.ini")
        self.sounds = os.path.join(folder, "sounds")

    def take(self, program, cell, path):
        return super().take(program, cell, self.prefix.windows_path(path))

    def block_sounds_folder(self):
        # A plain file where the sounds folder would be made.
        os.makedirs(board_folder(self.prefix), exist_ok=True)
        open(self.sounds, "w").close()


@wine_program.needs_wine
class DialogsTest(wine_program.PrefixTestCase):
    menu_item = linux.OwnBoardTest.menu_item
    windows = linux.OwnBoardTest.windows
    listen = linux.OwnBoardTest.listen

    def setUp(self):
        super().setUp()
        folder = board_folder(self.prefix)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        self.ini = os.path.join(folder, "board.ini")
        # A steady tone the board can be heard playing, on the prefix's C:.
        self.tone = os.path.join(self.prefix.drive_c, "tone.wav")
        linux.write_tone(self.tone, 500, 12000, 1.5)

    def board_ini(self):
        return linux.dialog.read(self.ini) or b""

    def write_board(self, text):
        with open(self.ini + ".new", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(self.ini + ".new", self.ini)

    def dialog(self, program, title):
        """The program's visible window whose title begins with title."""
        found = harness.wait_for(lambda: [w for w in self.windows(program) if harness.run(
            "xdotool", "getwindowname", w, check=False).startswith(title)], 10)
        self.assertTrue(found, "no dialog " + title)
        harness.run("xdotool", "windowactivate", "--sync", found[0], check=False)
        time.sleep(0.3)  # Wine hands the keyboard over a moment after X does
        return found[0]

    def cell_list(self, program):
        status, out = self.prefix.run(
            os.path.join(program.program_dir, os.path.basename(harness.PROGRAM)), "--list")
        return out if status == 0 else ""

    def test_a_caption_typed_in_its_dialog_is_shown_and_kept(self):
        program = self.start()
        self.menu_item(program, (1, 1), RENAME)
        self.dialog(program, "改名")
        harness.run("xdotool", "key", "--clearmodifiers", "ctrl+a")
        harness.run("xdotool", "type", "--delay", "30", "Bravo 7")
        harness.run("xdotool", "key", "--clearmodifiers", "Return")
        self.assertTrue(harness.wait_for(lambda: b"caption=Bravo 7" in self.board_ini(), 10),
                        self.board_ini())
        self.assertTrue(harness.wait_for(lambda: "Bravo 7" in self.cell_list(program), 10),
                        "the button does not show the caption")

    def test_a_key_pressed_in_its_dialog_is_kept_and_acts(self):
        self.write_board("[1,1]\nsound=%s\ngain_db=0\n" % self.prefix.windows_path(self.tone))
        program = self.start()
        time.sleep(1.0)  # board.ini is read on the board's worker
        self.menu_item(program, (1, 1), HOTKEY)
        self.dialog(program, "快捷键")
        harness.run("xdotool", "key", "ctrl+alt+k")
        self.assertTrue(harness.wait_for(lambda: b"hotkey=Ctrl+Alt+K" in self.board_ini(), 10),
                        self.board_ini())
        time.sleep(1.0)  # the key is taken once board.ini has been read again
        recording = linux.SinkRecording(rate=linux.soak.RATE)
        program.press_keys("ctrl+alt+k")
        time.sleep(1.2)
        self.assertGreater(linux.loudest(recording.stop(), 500), linux.HEARD, "the key did not act")

    def test_board_ini_changed_by_hand_takes_its_new_keys(self):
        tone = self.prefix.windows_path(self.tone)
        self.write_board("[1,1]\nsound=%s\ngain_db=0\nhotkey=Ctrl+Alt+K\n" % tone)
        program = self.start()
        time.sleep(1.0)
        self.write_board("[1,1]\nsound=%s\ngain_db=0\nhotkey=Ctrl+Alt+M\n" % tone)
        time.sleep(1.5)  # the follower settles, reads, and the keys are taken again
        recording = linux.SinkRecording(rate=linux.soak.RATE)
        program.press_keys("ctrl+alt+k")
        time.sleep(1.2)
        self.assertLess(linux.loudest(recording.stop(), 500), linux.HEARD, "the old key still acts")
        recording = linux.SinkRecording(rate=linux.soak.RATE)
        program.press_keys("ctrl+alt+m")
        time.sleep(1.2)
        self.assertGreater(linux.loudest(recording.stop(), 500), linux.HEARD,
                           "the new key does not act")


if __name__ == "__main__":
    unittest.main()
