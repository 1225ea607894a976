"""The playlist of the Windows program under Wine: an entry added through
the open-file dialog is written to music.ini in GBK in the user's
application-data folder, plays on a double-click and is deleted; an entry
music.ini already holds is listed and plays, and the file is left as it was;
when another process rewrites music.ini, the list follows."""

import os
import shutil
import unittest

import harness
import playlist_driver as panel
import wine_program

CLIP = "救护车.mp3"


def add_through_dialog(program, path):
    """Clicks 添加, puts the Windows path into the dialog's file name box and
    confirms with a real Return. True when the dialog appeared and closed."""
    panel.click(program, panel.ADD)
    dialog = harness.wait_for(lambda: panel.dialog_window(program), 30)
    if not dialog or harness.wait_for(
            lambda: program.prefix.probe("file-name", harness.TITLE, path) is not None, 10) is None:
        return False
    harness.run("xdotool", "windowactivate", "--sync", dialog, check=False)
    for _ in range(3):
        harness.run("xdotool", "key", "--clearmodifiers", "Return")
        if harness.wait_for(lambda: not panel.dialog_window(program), 5):
            return True
    return False


@wine_program.needs_wine
class PlaylistPanelTest(wine_program.PrefixTestCase):
    def setUp(self):
        super().setUp()
        self.ini = os.path.join(self.prefix.appdata, "music.ini")
        if os.path.exists(self.ini):
            os.unlink(self.ini)
        # A folder and a file name outside ASCII, as a host's are.
        folder = os.path.join(self.prefix.drive_c, "歌曲")
        os.makedirs(folder, exist_ok=True)
        self.song = os.path.join(folder, "救护车 (1).mp3")
        shutil.copy(os.path.join(os.path.dirname(harness.PROGRAM), CLIP), self.song)
        self.entry = panel.entry("救护车 (1)", self.prefix.windows_path(self.song))

    def test_an_entry_added_through_the_dialog_plays_and_is_deleted(self):
        program = self.start()
        self.assertTrue(add_through_dialog(program, self.prefix.windows_path(self.song)),
                        "the file dialog did not take the file")
        expected = panel.HEADER + self.entry
        self.assertTrue(harness.wait_for(lambda: panel.read(self.ini) == expected, 10),
                        "music.ini holds %r" % panel.read(self.ini))
        self.assertGreater(panel.heard_on_double_click(program, self.song), 0.6)
        panel.delete_first(program)
        self.assertTrue(harness.wait_for(lambda: panel.read(self.ini) == panel.HEADER, 10),
                        "删除 left %r" % panel.read(self.ini))
        self.assertIsNone(program.process.poll())

    def test_an_entry_of_music_ini_is_listed_and_plays(self):
        content = panel.HEADER + self.entry
        os.makedirs(self.prefix.appdata, exist_ok=True)
        with open(self.ini, "wb") as f:
            f.write(content)
        program = self.start()
        self.assertGreater(panel.heard_on_double_click(program, self.song), 0.6)
        self.assertEqual(panel.read(self.ini), content, "the file was changed")

    def test_the_list_follows_music_ini_rewritten_elsewhere(self):
        os.makedirs(self.prefix.appdata, exist_ok=True)
        with open(self.ini, "wb") as f:
            f.write(panel.HEADER + self.entry)
        program = self.start()
        first = "救护车 (1)"
        self.assertTrue(harness.wait_for(lambda: program.list_items() == [first], 10),
                        "the list shows %r" % program.list_items())
        # Another window of the program replaces the file, in GBK as it writes it.
        others = [panel.entry("掌声", "C:\\歌曲\\掌声.mp3"),
                  panel.entry("欢呼", "C:\\歌曲\\欢呼.mp3")]
        replacement = self.ini + ".new"
        with open(replacement, "wb") as f:
            f.write(panel.HEADER + self.entry + b"".join(others))
        os.replace(replacement, self.ini)
        expected = [first, "掌声", "欢呼"]
        self.assertTrue(harness.wait_for(lambda: program.list_items() == expected, 10),
                        "the list shows %r" % program.list_items())
        # The host's editor writes it in place.
        with open(self.ini, "r+b") as f:
            f.write(panel.HEADER + others[1])
            f.truncate()
        self.assertTrue(harness.wait_for(lambda: program.list_items() == ["欢呼"], 10),
                        "the list shows %r" % program.list_items())
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
