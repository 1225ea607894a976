"""Each recording's licence and author, read from its package's own per-file record.

A rule per package ("everything in Wesnoth is GPL-2+") was wrong for files the
package took from elsewhere, so every recording is looked up where its source
package records that file:

- "wesnoth-csv": Battle for Wesnoth's copyrights.csv, its list of every data
  file's licence and author with the file's MD5. Debian 12's Wesnoth (1.16.9)
  predates that list, so the rows of the files used here are kept, copied
  from upstream, in wesnoth-copyrights.csv beside this script; a row counts
  only when its MD5 is that of the file in the Debian package, so the record
  is known to be about the very file used;
- "dep5": the package's machine-readable debian/copyright
  (/usr/share/doc/<package>/copyright): the last Files paragraph whose pattern
  matches the file's path in the source tree, as the format says;
- "statement": a debian/copyright in free text, for a package that has no
  per-file record: the sentences quoted in sources.py must be found in it.

A recording whose record cannot be found, or that names a licence which is not
one of LICENCES below (a GPL without its version, say), stops the generator.
"""
import csv
import fnmatch
import hashlib
import os
import re
from collections import namedtuple

import sources

Provenance = namedtuple("Provenance", "licence holder record")

# Licence names as records spell them -> the SPDX name used in SOURCES.md and the tags
_SPDX = {
    "gpl-2+": "GPL-2.0-or-later", "gnu gpl v2+": "GPL-2.0-or-later", "gplv2+": "GPL-2.0-or-later", "gpl 2+": "GPL-2.0-or-later",
    "gpl-3": "GPL-3.0-only", "gplv3": "GPL-3.0-only", "gpl-3+": "GPL-3.0-or-later",
    "cc-by-3.0": "CC-BY-3.0", "cc by 3.0": "CC-BY-3.0",
    "cc-by-sa-3.0": "CC-BY-SA-3.0", "cc by-sa 3.0": "CC-BY-SA-3.0",
    "cc-by-sa-4.0": "CC-BY-SA-4.0", "cc by-sa 4.0": "CC-BY-SA-4.0", "cc-by-sa 4.0": "CC-BY-SA-4.0",
    "cc0": "CC0-1.0", "cc0-1.0": "CC0-1.0", "cc0 1.0": "CC0-1.0",
    "public domain": "public domain",
}
# Every licence a clip may carry: all may go beside a GPL-3.0-or-later program.
LICENCES = ("GPL-2.0-or-later", "GPL-3.0-only", "GPL-3.0-or-later", "CC-BY-3.0", "CC-BY-SA-3.0",
            "CC-BY-SA-4.0", "CC0-1.0", "public domain")


def spdx(name, text=""):
    """The SPDX name of a record's licence; a bare "GPL-2" whose text grants
    "any later version" is GPL-2.0-or-later, as the text is what counts."""
    key = " ".join(name.lower().split())
    if key in ("gpl-2", "gplv2", "gpl 2") and "any later version" in " ".join(text.split()):
        key = "gpl-2+"
    if key not in _SPDX:
        raise SystemExit("licence %r: not one the clips may carry (a GPL without its version?)" % name)
    return _SPDX[key]


def _doc(root, package):
    return os.path.join(root, package, "usr/share/doc", package, "copyright")


def _paragraphs(text):
    """DEP-5 paragraphs as {field: value} with continuation lines joined by newlines."""
    out = []
    for block in re.split(r"\n\s*\n", text):
        fields = {}
        last = None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and last:
                fields[last] += "\n" + line.strip()
            elif ":" in line:
                last, value = line.split(":", 1)
                fields[last] = value.strip()
        if fields:
            out.append(fields)
    return out


def _licence_texts(paragraphs):
    return {p["License"].split("\n")[0].strip(): p["License"] for p in paragraphs
            if "License" in p and "Files" not in p}


def debian_copyright(root, source):
    with open(_doc(root, source.package), encoding="utf-8") as f:
        paragraphs = _paragraphs(f.read())
    found = None
    for p in paragraphs:
        matching = [g for g in p.get("Files", "").split() if fnmatch.fnmatchcase(source.upstream, g)]
        if matching:
            found, pattern = p, matching[0]
    if found is None:
        raise SystemExit("%s: no Files paragraph of %s's debian/copyright covers %s"
                         % (source.path, source.package, source.upstream))
    name = found["License"].strip().split("\n")[0].strip()
    text = found["License"] + "\n" + _licence_texts(paragraphs).get(name, "")
    return Provenance(spdx(name, text), _holder(found["Copyright"]),
                      "debian/copyright of %s, Files: %s" % (source.package, pattern))


def _holder(copyright_field):
    """A Copyright field as one line: its lines joined by "; ", without e-mail
    addresses or a repeated "Copyright (c)"; a field saying there is none stays so."""
    lines = []
    for line in copyright_field.split("\n"):
        line = re.sub(r"\s*<[^>]*>", "", line)
        line = re.sub(r"^(copyright\s*)?(\(c\)\s*)?(by\s+)?", "", line.strip(), flags=re.I)
        line = re.sub(r"(\d)\s+by\s+", r"\1 ", " ".join(line.split()))
        if line.lower() == "not-applicable":
            line = "none (public domain)"
        if line:
            lines.append(line)
    return "; ".join(lines)


def _statement(root, source):
    licence, holder, quotes = source.statement
    with open(_doc(root, source.package), encoding="utf-8") as f:
        text = " ".join(f.read().split())
    for quote in quotes:
        if " ".join(quote.split()) not in text:
            raise SystemExit("%s's debian/copyright no longer says %r" % (source.package, quote))
    return Provenance(spdx(licence), holder, "debian/copyright of %s (no per-file record)" % source.package)


WESNOTH_CSV = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wesnoth-copyrights.csv")


def wesnoth_authors(field):
    """"Real Name(nick);(nick);unknown" -> "Real Name (nick), nick, author unknown"."""
    names = []
    for person in field.split(";"):
        m = re.match(r"^\s*([^(]*?)\s*(?:\(([^)]*)\))?\s*$", person)
        real, nick = m.group(1), m.group(2)
        if real.lower() == "unknown" and not nick:
            names.append("author unknown")
        else:
            names.append("%s (%s)" % (real, nick) if real and nick else real or nick)
    return ", ".join(names)


def _wesnoth_csv(root, source):
    with open(WESNOTH_CSV, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    for row in rows[1:]:
        if row and row[1] == source.upstream:
            with open(os.path.join(root, source.package, source.path), "rb") as f:
                if hashlib.md5(f.read()).hexdigest() != row[6]:
                    raise SystemExit("%s: Wesnoth's copyrights.csv row is about another file (MD5)" % source.path)
            return Provenance(spdx(row[2]), wesnoth_authors(row[3]), "Battle for Wesnoth's copyrights.csv")
    raise SystemExit("%s: not in %s" % (source.upstream, WESNOTH_CSV))


_READERS = {"dep5": debian_copyright, "statement": _statement, "wesnoth-csv": _wesnoth_csv}


def of(root, key):
    """The Provenance of recording sources.SOURCES[key], from the unpacked packages under root."""
    source = sources.SOURCES[key]
    found = _READERS[source.record](root, source)
    if found.licence not in LICENCES:
        raise SystemExit("%s: licence %s" % (key, found.licence))
    return found
