"""The full text of every licence the clips carry, for assets/licences/.

CC BY and CC BY-SA require the licence's text (or its address) with every
copy, so the texts travel with the clips. They are taken from Debian 12: the
GPLs from /usr/share/common-licenses (base-files), the Creative Commons texts
from the License paragraphs of the source packages' machine-readable
debian/copyright, where Debian keeps them whole.
"""
import os

COMMON = "/usr/share/common-licenses"

# file in assets/licences -> (where the text comes from, the licences of the clips it serves)
TEXTS = {
    "GPL-2.0.txt": (("common", "GPL-2"), ("GPL-2.0-or-later",)),
    "GPL-3.0.txt": (("common", "GPL-3"), ("GPL-2.0-or-later", "GPL-3.0-only", "GPL-3.0-or-later")),
    "CC-BY-3.0.txt": (("dep5", "sound-theme-freedesktop", "CC-BY-3.0"), ("CC-BY-3.0",)),
    "CC-BY-SA-3.0.txt": (("dep5", "sound-theme-freedesktop", "CC-BY-SA-3.0"), ("CC-BY-SA-3.0",)),
    "CC-BY-SA-4.0.txt": (("dep5", "gcompris-qt-data", "CC-BY-SA-4.0"), ("CC-BY-SA-4.0",)),
}
# what needs no text: nobody holds a copyright to licence
NO_TEXT = ("public domain",)


def _dep5_text(root, package, name):
    """A License paragraph's text as plain text: the first line is the name,
    continuation lines lose their leading space, a lone "." is an empty line."""
    with open(os.path.join(root, package, "usr/share/doc", package, "copyright"), encoding="utf-8") as f:
        text = f.read()
    for block in text.split("\n\n"):
        lines = block.split("\n")
        if lines[0].strip() == "License: " + name and not any(ln.startswith("Files:") for ln in lines):
            body = [ln[1:] if ln.startswith(" ") else ln for ln in lines[1:]]
            return "\n".join("" if ln.strip() == "." else ln.rstrip() for ln in body).strip() + "\n"
    raise SystemExit("%s's debian/copyright has no %s text" % (package, name))


def text_of(root, origin):
    if origin[0] == "common":
        with open(os.path.join(COMMON, origin[1]), encoding="utf-8") as f:
            return f.read()
    return _dep5_text(root, origin[1], origin[2])


def needed(licences):
    """The files of TEXTS the given clip licences need; fails on a licence without a text."""
    out = []
    for licence in licences:
        if licence in NO_TEXT:
            continue
        files = [f for f, (_o, serves) in TEXTS.items() if licence in serves]
        if not files:
            raise SystemExit("no licence text for %s" % licence)
        out += files
    return sorted(set(out))


def write(folder, root, licences):
    """Writes the texts the clips' licences need into folder (and nothing else)."""
    os.makedirs(folder, exist_ok=True)
    for name in needed(licences):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text_of(root, TEXTS[name][0]))
