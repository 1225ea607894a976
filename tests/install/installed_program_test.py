"""The program as `cmake --install` lays it out: staged with DESTDIR, moved to
another prefix, made read-only, and started from there through its launcher."""

import configparser
import glob
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import staged_install  # noqa: E402
from effect_board_test import cell_centre  # noqa: E402

BUILD_DIR = os.environ.get("RAVELKO_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("RAVELKO_SOURCE_DIR", "")
CMAKE = os.environ.get("RAVELKO_CMAKE", "cmake")
SKIN_LIBRARY = os.environ.get("RAVELKO_SKIN_LIBRARY", "")
ICON_SIZES = (16, 24, 32, 48, 128, 256)

scratch = None
prefix = None  # where the installed tree ends up, read-only
program_dir = None  # the program's own folder in it (lib/ravelko unless configured otherwise)


def install():
    """Stages an install the way a package build does, then moves the tree to
    a prefix it was not installed for, so that only a relocatable layout works."""
    global scratch, prefix, program_dir
    scratch = tempfile.mkdtemp(prefix="ravelko-install.")
    unittest.addModuleCleanup(remove_scratch)
    stage = os.path.join(scratch, "stage")
    staged_install.stage(CMAKE, BUILD_DIR, stage, "/opt/ravelko")
    prefix = os.path.join(scratch, "moved", "prefix")
    shutil.copytree(os.path.join(stage, "opt", "ravelko"), prefix, symlinks=True)
    found = glob.glob(os.path.join(prefix, "**", "SkinH_EL.dll"), recursive=True)
    if len(found) != 1:
        raise RuntimeError("the skinning library is installed %d times" % len(found))
    program_dir = os.path.dirname(found[0])
    for folder, dirs, files in os.walk(prefix):
        for name in dirs + files + [""]:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                os.chmod(path, stat.S_IMODE(os.lstat(path).st_mode) & ~0o222)


def setUpModule():
    if not BUILD_DIR or not SOURCE_DIR:
        raise unittest.SkipTest("needs RAVELKO_BUILD_DIR and RAVELKO_SOURCE_DIR (run through ctest)")
    install()


def remove_scratch():
    # Write permission back on the folders, for a run that is not root's.
    for folder, dirs, _ in os.walk(scratch):
        for name in dirs + [""]:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                os.chmod(path, stat.S_IMODE(os.lstat(path).st_mode) | 0o700)
    shutil.rmtree(scratch)


def snapshot(top):
    """Every entry under top with what a write would change. Tests run as root,
    for whom a read-only folder is no obstacle, so writes are found by looking."""
    entries = {}
    for folder, dirs, files in os.walk(top):
        for name in dirs + files + [""]:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            entries[os.path.relpath(path, top)] = (
                st.st_mode, st.st_size, st.st_mtime_ns, st.st_ctime_ns, st.st_ino)
    return entries


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", header[16:24])


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


class InstalledLayoutTest(unittest.TestCase):
    def test_the_program_folder_holds_the_program_its_library_and_exactly_its_clips(self):
        folder = program_dir
        # A folder of its own: nothing else shares it, least of all bin/.
        self.assertNotEqual(os.path.realpath(folder), os.path.realpath(os.path.join(prefix, "bin")))
        clips = sorted(glob.glob(os.path.join(SOURCE_DIR, "assets", "clips", "*.mp3")))
        self.assertEqual(len(clips), 46)
        expected = {"ravelko", "SkinH_EL.dll"} | {os.path.basename(c) for c in clips}
        self.assertEqual(set(os.listdir(folder)), expected)
        for clip in clips:
            self.assertTrue(same_bytes(clip, os.path.join(folder, os.path.basename(clip))), clip)
        program = os.path.join(folder, "ravelko")
        self.assertTrue(os.stat(program).st_mode & stat.S_IXOTH)
        with open(program, "rb") as f:
            self.assertEqual(f.read(4), b"\x7fELF")
        # The very file the program carries, so that it never wants to put its own there.
        self.assertTrue(same_bytes(SKIN_LIBRARY, os.path.join(folder, "SkinH_EL.dll")))

    def test_the_launcher_knows_neither_the_staging_nor_the_build_folder(self):
        launcher = os.path.join(prefix, "bin", "ravelko")
        self.assertTrue(os.path.isfile(launcher) and not os.path.islink(launcher))
        self.assertTrue(os.stat(launcher).st_mode & stat.S_IXOTH)
        with open(launcher) as f:
            text = f.read()
        self.assertTrue(text.startswith("#!/bin/sh\n"))
        for foreign in (scratch, BUILD_DIR, "/opt/ravelko", SOURCE_DIR):
            self.assertNotIn(foreign, text)

    def test_the_desktop_entry(self):
        path = os.path.join(prefix, "share", "applications", "ravelko.desktop")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        with open(path, encoding="utf-8") as f:
            entry.read_file(f)
        desktop = entry["Desktop Entry"]
        self.assertEqual(desktop["Type"], "Application")
        self.assertEqual(desktop["Name"], "Ravelko")
        self.assertEqual(desktop["Exec"], "ravelko")
        self.assertEqual(desktop["Icon"], "ravelko")
        categories = desktop["Categories"].rstrip(";").split(";")
        self.assertIn("Audio", categories)
        self.assertIn("AudioVideo", categories)
        self.assertTrue(desktop["Comment"].isascii() and desktop["Comment"])
        self.assertTrue(any("\u4e00" <= c <= "\u9fff" for c in desktop["Comment[zh_CN]"]))

    def test_the_desktop_entry_passes_the_validator(self):
        validator = shutil.which("desktop-file-validate")
        if not validator:
            self.skipTest("desktop-file-validate is not installed")
        path = os.path.join(prefix, "share", "applications", "ravelko.desktop")
        result = subprocess.run([validator, path], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "")

    def test_the_icon_at_each_size_and_scalable(self):
        icons = os.path.join(prefix, "share", "icons", "hicolor")
        for size in ICON_SIZES:
            self.assertEqual(png_size(os.path.join(icons, "%dx%d" % (size, size), "apps",
                                                   "ravelko.png")), (size, size), size)
        root = ElementTree.parse(os.path.join(icons, "scalable", "apps", "ravelko.svg")).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")


@harness.needs_session
class InstalledProgramTest(unittest.TestCase):
    def setUp(self):
        self.before = snapshot(prefix)
        self.program = None

    def tearDown(self):
        if self.program:
            self.program.close()

    def start(self, launch_dir, env=None):
        self.program = harness.RunningProgram(launch_dir, env=env)
        if not self.program.find_window():
            status = self.program.process.poll()
            self.fail("the window did not appear (%s)" % (
                "still running" if status is None else "ended with status %d" % status))
        pid = self.program.process.pid
        # The launcher hands over its process: the window belongs to the
        # installed executable, which loaded the library installed beside it.
        installed = os.path.realpath(program_dir)
        self.assertEqual(os.readlink("/proc/%d/exe" % pid), os.path.join(installed, "ravelko"))
        with open("/proc/%d/maps" % pid) as f:
            self.assertIn(os.path.join(installed, "SkinH_EL.dll"), f.read())

    def assert_nothing_written_to_the_prefix(self):
        self.program.close()
        after = snapshot(prefix)
        self.assertEqual(sorted(set(after) - set(self.before)), [], "entries appeared")
        self.assertEqual(sorted(set(self.before) - set(after)), [], "entries went")
        changed = [name for name in self.before if self.before[name] != after[name]]
        self.assertEqual(changed, [], "entries changed")

    def test_the_launcher_starts_the_installed_program_and_a_click_is_heard(self):
        self.start(os.path.join(prefix, "bin"))
        recorder = harness.Recorder()
        self.program.click(*cell_centre(5, 3))  # 砸玻璃
        time.sleep(1.5)
        heard = recorder.stop()
        start = harness.first_sound(heard)
        self.assertIsNotNone(start, "nothing was heard")
        # The breaking glass has an envelope no other clip shares (a steady
        # siren would fit almost anything); it is heard from its beginning.
        rate = harness.RATE
        glass = harness.decode(os.path.join(program_dir, "砸玻璃声音.mp3"))
        fit, at = harness.best_match(heard[start:start + 2 * rate], glass[:rate])
        self.assertGreater(fit, 0.9)
        self.assertLess(at, rate // 10)
        self.assertIsNone(self.program.process.poll(), "the program stopped")
        self.assert_nothing_written_to_the_prefix()

    def test_the_desktop_entrys_command_found_on_the_path_through_a_link(self):
        # As a user's own bin folder would have it: a link to the launcher,
        # started by the bare name the desktop entry gives, from another folder.
        links = os.path.join(scratch, "user-bin")
        os.makedirs(links, exist_ok=True)
        link = os.path.join(links, "ravelko")
        if not os.path.islink(link):
            os.symlink(os.path.join(prefix, "bin", "ravelko"), link)
        env = {**os.environ, "PATH": links + os.pathsep + os.environ.get("PATH", "")}
        # An empty folder makes RunningProgram start the bare name, looked up on PATH.
        self.start("", env=env)
        self.assert_nothing_written_to_the_prefix()


if __name__ == "__main__":
    unittest.main()
