"""The skinning library of the Windows program under Wine: written into the
program's folder as a hidden file when missing, loaded from there, and kept
as it is at the next start; an entry of its name that is no library is left
alone, and the program ends through the fatal error's message box with
status -1."""

import os
import unittest

import harness
import wine_program

LIBRARY = "SkinH_EL.dll"
FILE_ATTRIBUTE_HIDDEN = 0x2
FATAL_TITLE = "错误"
MISSING_EXPORT = ("运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令"
                  "“SkinH_AttachRes”\r\n")
EXIT_MINUS_ONE = 255  # -1 as a Unix exit status


@wine_program.needs_wine
class SkinLibraryTest(wine_program.PrefixTestCase):
    def attributes(self, path):
        out = self.prefix.probe("attributes", self.prefix.windows_path(path))
        self.assertIsNotNone(out, "the probe did not answer")
        return int(out.split()[1], 16)

    def assert_loaded_from(self, program, path):
        wanted = self.prefix.windows_path(path).lower()
        loaded = harness.wait_for(lambda: wanted in [m.lower() for m in program.modules()], 10)
        self.assertTrue(loaded, "%s is not among the modules %s" % (wanted, program.modules()))

    def test_written_hidden_and_loaded(self):
        program = self.start()
        library = os.path.join(program.program_dir, LIBRARY)
        # Written before the window is first shown.
        self.assertTrue(os.path.isfile(library))
        with open(library, "rb") as f:
            self.assertEqual(f.read(2), b"MZ")
        self.assertTrue(self.attributes(library) & FILE_ATTRIBUTE_HIDDEN, "not hidden")
        self.assert_loaded_from(program, library)

    def test_kept_at_the_next_start(self):
        first = self.start()
        library = os.path.join(first.program_dir, LIBRARY)
        first.press_keys("Escape")
        self.assertEqual(first.wait(30), 0, first.output())
        written = os.stat(library)
        second = wine_program.WineProgram(self.prefix, first.program_dir)
        self.addCleanup(second.close)
        self.assertTrue(second.find_window(), "the window did not appear:\n" + second.output())
        self.assertEqual(os.stat(library).st_mtime_ns, written.st_mtime_ns, "rewritten")
        self.assert_loaded_from(second, library)

    def test_a_folder_in_its_place_is_kept_and_is_the_fatal_error(self):
        folder = self.prefix.program_copy()
        os.mkdir(os.path.join(folder, LIBRARY))
        program = wine_program.WineProgram(self.prefix, folder)
        self.addCleanup(program.close)
        box = harness.wait_for(lambda: harness.run(
            "xdotool", "search", "--all", "--onlyvisible", "--pid", str(program.process.pid),
            "--name", "^%s$" % FATAL_TITLE, check=False).split(), 60)
        self.assertTrue(box, "no message box:\n" + program.output())
        self.assertEqual(self.prefix.probe("message", FATAL_TITLE), MISSING_EXPORT)
        self.assertEqual(harness.run("xdotool", "search", "--onlyvisible", "--name",
                                     "^%s$" % harness.TITLE, check=False), "",
                         "the window was shown")
        harness.run("xdotool", "windowactivate", "--sync", box[0], check=False)
        harness.run("xdotool", "key", "--clearmodifiers", "Return")
        self.assertEqual(program.wait(30), EXIT_MINUS_ONE, program.output())
        self.assertTrue(os.path.isdir(os.path.join(folder, LIBRARY)), "the folder was replaced")


if __name__ == "__main__":
    unittest.main()
