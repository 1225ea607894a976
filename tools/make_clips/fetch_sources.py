#!/usr/bin/env python3
"""Download and unpack the Debian packages the clips are cut from.

Usage: fetch_sources.py FOLDER

Run by hand (make_all.sh calls it when its source folder is empty), never by
the tests: it downloads about 500 MB with `apt-get download` (the versions
pinned in sources.py; if the archive has moved on, the current version with a
warning) into FOLDER/debs and unpacks each with `dpkg-deb -x` into
FOLDER/<package>/. Sounds packed in Qt resource bundles are unpacked into
<bundle>.d/. Nothing is installed. Needs apt-get (after `apt-get update`) and
dpkg-deb.
"""
import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qt_resources  # noqa: E402
from sources import PACKAGES, RCC_MEMBERS, RCC_SUFFIX  # noqa: E402


def download(package, version, debs):
    for spec in ("%s=%s" % (package, version), package):
        if subprocess.run(["apt-get", "download", "-q", spec], cwd=debs).returncode == 0:
            if spec == package:
                print("warning: %s %s is gone; took the current version" % (package, version), file=sys.stderr)
            return
    raise SystemExit("cannot download %s" % package)


def deb_of(package, debs):
    found = sorted(glob.glob(os.path.join(debs, package + "_*.deb")))
    return found[-1] if found else None


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    root = os.path.abspath(sys.argv[1])
    debs = os.path.join(root, "debs")
    os.makedirs(debs, exist_ok=True)
    for package, version in PACKAGES.items():
        if deb_of(package, debs) is None:
            download(package, version, debs)
        target = os.path.join(root, package)
        if not os.path.isdir(target):
            subprocess.run(["dpkg-deb", "-x", deb_of(package, debs), target + ".part"], check=True)
            os.rename(target + ".part", target)
    for package, bundle, member in RCC_MEMBERS:
        with open(os.path.join(root, package, bundle), "rb") as f:
            files = dict(qt_resources.members(f.read()))
        out = os.path.join(root, package, bundle + RCC_SUFFIX + member)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "wb") as f:
            f.write(files[member])
    print(root)


if __name__ == "__main__":
    main()
