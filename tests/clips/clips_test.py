"""The shipped clips and their SOURCES.md, through tools/make_clips/check_clips.py."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "tools", "make_clips", "check_clips.py")
CLIPS = os.path.join(ROOT, "assets", "clips")


def check(*args):
    return subprocess.run([sys.executable, CHECK, *args], capture_output=True, text=True)


class ShippedClipsTest(unittest.TestCase):
    def test_every_cells_clip_is_well_formed_loud_enough_and_starts_at_once(self):
        result = check(CLIPS)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("46 clips", result.stdout)

    def test_sources_name_a_source_and_licence_for_every_clip(self):
        result = check("--sources-only", CLIPS)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class SourcesCheckTest(unittest.TestCase):
    """The SOURCES.md check catches what it is there for."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="clips_test_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        with open(os.path.join(CLIPS, "SOURCES.md"), encoding="utf-8") as f:
            self.text = f.read()

    def check_with(self, text):
        with open(os.path.join(self.dir, "SOURCES.md"), "w", encoding="utf-8") as f:
            f.write(text)
        return check("--sources-only", self.dir)

    def row_of(self, name):
        return next(ln for ln in self.text.splitlines() if ln.startswith("| %s.mp3 |" % name))

    def test_a_missing_row_fails(self):
        result = self.check_with(self.text.replace(self.row_of("狗叫") + "\n", ""))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("FAIL 狗叫: not in SOURCES.md", result.stdout)

    def test_an_empty_licence_or_source_fails(self):
        cases = {"Licence": 3, "Source": 2}
        for column, index in cases.items():
            with self.subTest(column=column):
                cells = self.row_of("群众笑声").split("|")
                cells[index + 1] = "  "
                result = self.check_with(self.text.replace(self.row_of("群众笑声"), "|".join(cells)))
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("FAIL 群众笑声: SOURCES.md: no %s" % column.lower(), result.stdout)

    def test_a_package_without_its_version_fails(self):
        row = self.row_of("狗叫")
        result = self.check_with(self.text.replace(row, re.sub(r"` [^:]+:", "`:", row, count=1)))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("without a version", result.stdout)


if __name__ == "__main__":
    unittest.main()
