"""The clips' credits and the full text of every licence they carry go with
every copy: in the build's program folder (bin/doc/) and in an install
(share/doc/ravelko/), byte for byte as committed."""

import glob
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "make_clips"))
sys.path.insert(0, os.path.join(ROOT, "tests", "install"))
import check_clips  # noqa: E402
import licence_texts  # noqa: E402
import staged_install  # noqa: E402

BUILD_DIR = os.environ.get("RAVELKO_BUILD_DIR", "")
CMAKE = os.environ.get("RAVELKO_CMAKE", "cmake")
CLIPS = os.path.join(ROOT, "assets", "clips")
LICENCES = os.path.join(ROOT, "assets", "licences")


def expected_documents():
    """{path inside the documents folder: committed file it must equal}."""
    out = {"CREDITS.md": os.path.join(CLIPS, "SOURCES.md"), "LICENSE": os.path.join(ROOT, "LICENSE")}
    for text in glob.glob(os.path.join(LICENCES, "*.txt")):
        out["licences/" + os.path.basename(text)] = text
    return out


def read(path):
    with open(path, "rb") as f:
        return f.read()


class CommittedLicenceTextsTest(unittest.TestCase):
    def test_every_licence_the_table_names_has_its_text_and_no_other_text_is_there(self):
        rows = check_clips.sources_rows(CLIPS)
        self.assertEqual(check_clips.check_licence_texts(rows, LICENCES), [])
        named = {lic for row in rows.values() for lic in row["Licence"].split("; ")}
        self.assertEqual(sorted(os.listdir(LICENCES)), licence_texts.needed(named))

    def test_the_creative_commons_texts_are_the_licences_they_are_named_after(self):
        titles = {"CC-BY-3.0.txt": "Attribution 3.0 Unported", "CC-BY-SA-3.0.txt": "Attribution-ShareAlike 3.0",
                  "CC-BY-SA-4.0.txt": "Attribution-ShareAlike 4.0 International",
                  "GPL-2.0.txt": "Version 2, June 1991", "GPL-3.0.txt": "Version 3, 29 June 2007"}
        for name, title in titles.items():
            path = os.path.join(LICENCES, name)
            if os.path.exists(path):
                with self.subTest(name=name):
                    self.assertIn(title, read(path).decode("utf-8")[:2000])


@unittest.skipUnless(BUILD_DIR, "needs RAVELKO_BUILD_DIR (run through ctest)")
class TravellingCreditsTest(unittest.TestCase):
    def assert_documents_in(self, folder):
        for name, committed in expected_documents().items():
            with self.subTest(name=name):
                path = os.path.join(folder, name)
                self.assertTrue(os.path.isfile(path), "%s is missing" % path)
                self.assertEqual(read(path), read(committed), "%s differs from %s" % (path, committed))

    def test_the_build_folder_carries_them_beside_the_program(self):
        self.assert_documents_in(os.path.join(BUILD_DIR, "bin", "doc"))

    def test_an_install_carries_them_where_the_desktop_keeps_documents(self):
        scratch = tempfile.mkdtemp(prefix="ravelko-credits.")
        self.addCleanup(shutil.rmtree, scratch, True)
        staged_install.stage(CMAKE, BUILD_DIR, scratch, "/usr/local")
        self.assert_documents_in(os.path.join(scratch, "usr", "local", "share", "doc", "ravelko"))


if __name__ == "__main__":
    unittest.main()
