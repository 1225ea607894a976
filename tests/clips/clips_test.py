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


def retag(path, frame, text):
    """Rewrites one UTF-16 text frame of the clip's ID3v2.3 tag."""
    with open(path, "rb") as f:
        data = f.read()
    size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
    frames, pos = [], 10
    while pos < 10 + size and data[pos] != 0:
        n = int.from_bytes(data[pos + 4:pos + 8], "big")
        fid, body = data[pos:pos + 4], data[pos + 10:pos + 10 + n]
        if fid == frame.encode("ascii"):
            body = b"\x01" + "\ufeff".encode("utf-16-le") + text.encode("utf-16-le") + b"\x00\x00"
        frames.append(fid + len(body).to_bytes(4, "big") + b"\x00\x00" + body)
        pos += 10 + n
    tag = b"".join(frames)
    ss = bytes([(len(tag) >> s) & 0x7F for s in (21, 14, 7, 0)])
    with open(path, "wb") as f:
        f.write(b"ID3\x03\x00\x00" + ss + tag + data[10 + size:])


class CreditsCheckTest(unittest.TestCase):
    """A clip's tag that does not name the table's authors and licences, or a
    licence whose text is missing, fails the check."""

    def copy_of_the_shipped_set(self):
        folder = tempfile.mkdtemp(prefix="clips_test_")
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copytree(CLIPS, os.path.join(folder, "clips"))
        shutil.copytree(os.path.join(ROOT, "assets", "licences"), os.path.join(folder, "licences"))
        return folder

    def test_faults_are_named(self):
        cases = [
            ("artist", lambda d: retag(os.path.join(d, "clips", "邪恶的笑.mp3"), "TPE1", "Ravelko"),
             "FAIL 邪恶的笑: artist 'Ravelko'"),
            ("licence tag", lambda d: retag(os.path.join(d, "clips", "邪恶的笑.mp3"), "TCOP", "GPL-2.0-or-later"),
             "FAIL 邪恶的笑: licence tag"),
            ("licence text", lambda d: os.unlink(os.path.join(d, "licences", "CC-BY-SA-4.0.txt")),
             "FAIL no licence text CC-BY-SA-4.0.txt"),
        ]
        for what, spoil, message in cases:
            with self.subTest(what=what):
                folder = self.copy_of_the_shipped_set()
                spoil(folder)
                result = check(os.path.join(folder, "clips"))
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stdout)


if __name__ == "__main__":
    unittest.main()
