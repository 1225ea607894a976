"""The clip generator reads each recording's licence and author from its
package's own per-file record, and refuses what that record does not settle."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "make_clips"))
import provenance  # noqa: E402
import sources  # noqa: E402

COPYRIGHT = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2002-2022 by Some One <one@example.org>
License: GPL-2
 This package is free software; you can redistribute it and/or modify
 it under the terms of the GNU General Public License as published by
 the Free Software Foundation; either version 2 of the License, or
 (at your option) any later version.

Files: sounds/*
Copyright: 2011 Other Body
License: CC-BY-SA-3.0

Files: sounds/borrowed.ogg
Copyright: not-applicable
License:
 Public Domain

Files: sounds/vague.ogg
Copyright: Someone Else
License: GPL
"""


class DebianCopyrightTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="provenance_test_")
        self.addCleanup(shutil.rmtree, self.root, True)
        doc = os.path.join(self.root, "pkg", "usr", "share", "doc", "pkg")
        os.makedirs(doc)
        with open(os.path.join(doc, "copyright"), "w", encoding="utf-8") as f:
            f.write(COPYRIGHT)

    def lookup(self, upstream):
        source = sources.Source("pkg", "usr/share/pkg/" + upstream, upstream, "dep5")
        return provenance.debian_copyright(self.root, source)

    def test_the_last_matching_files_paragraph_decides(self):
        cases = {
            "data/other.wav": ("GPL-2.0-or-later", "2002-2022 Some One", "Files: *"),
            "sounds/dog.wav": ("CC-BY-SA-3.0", "2011 Other Body", "Files: sounds/*"),
            "sounds/borrowed.ogg": ("public domain", "none (public domain)", "Files: sounds/borrowed.ogg"),
        }
        for upstream, (licence, holder, record) in cases.items():
            with self.subTest(upstream=upstream):
                found = self.lookup(upstream)
                self.assertEqual((found.licence, found.holder), (licence, holder))
                self.assertTrue(found.record.endswith(record), found.record)

    def test_a_gpl_without_its_version_is_refused(self):
        with self.assertRaisesRegex(SystemExit, "without its version"):
            self.lookup("sounds/vague.ogg")


class WesnothRecordTest(unittest.TestCase):
    def test_authors_as_the_list_writes_them(self):
        cases = {
            "Lari Nieminen(zookeeper)": "Lari Nieminen (zookeeper)",
            "unknown": "author unknown",
            "Richard Kettering(Jetrel);Lari Nieminen(zookeeper)": "Richard Kettering (Jetrel), Lari Nieminen (zookeeper)",
            "(chessmaty)": "chessmaty",
            "Egoboo": "Egoboo",
        }
        for field, names in cases.items():
            with self.subTest(field=field):
                self.assertEqual(provenance.wesnoth_authors(field), names)

    def test_a_row_about_another_file_is_refused(self):
        root = tempfile.mkdtemp(prefix="provenance_test_")
        self.addCleanup(shutil.rmtree, root, True)
        source = sources.SOURCES["witch_laugh"]
        path = os.path.join(root, source.package, source.path)
        os.makedirs(os.path.dirname(path))
        with open(path, "wb") as f:
            f.write(b"RIFF not the witch's laugh")
        with self.assertRaisesRegex(SystemExit, "MD5"):
            provenance.of(root, "witch_laugh")

    def test_every_licence_name_the_records_use_has_one_meaning(self):
        cases = {"GNU GPL v2+": "GPL-2.0-or-later", "CC BY-SA 4.0": "CC-BY-SA-4.0", "GPL-2+": "GPL-2.0-or-later",
                 "CC-BY-3.0": "CC-BY-3.0", "Public Domain": "public domain", "GPLv3": "GPL-3.0-only"}
        for name, spdx in cases.items():
            with self.subTest(name=name):
                self.assertEqual(provenance.spdx(name), spdx)


if __name__ == "__main__":
    unittest.main()
