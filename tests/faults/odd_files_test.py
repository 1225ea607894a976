"""The real program with clips that are not what they should be: a FIFO, a
link to /dev/zero, a 30 GB sparse file (bare, or behind a WAV, FLAC or Ogg
header), a folder, a file that cannot be opened. For each: the window
answers at once, memory stays put, the next clip is heard, and Esc ends the
program at once."""

import os
import struct
import sys
import tempfile
import time
import unittest

from sound_server import SinkRecording, harness
from sound_server_faults_test import PIN_OFF, PIN_ON, cell_centre, pinned

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "audio")
GLASS_CELL, GLASS = (5, 3), "砸玻璃声音.mp3"
# How long the window may take to answer, or the program to exit. The
# program needs milliseconds; the margin is for a loaded machine.
PROMPT = 1.0
EXIT_PROMPT = 3.0
# More than the program may grow by while it tries one clip: reading a file
# whole would grow it by hundreds of MB a second.
RSS_GROWTH_LIMIT_KB = 16 * 1024


def make_fifo(path):
    os.mkfifo(path)


def link_to_dev_zero(path):
    os.symlink("/dev/zero", path)


def sparse_30_gb(path):
    with open(path, "wb") as f:
        f.truncate(30 << 30)


def _over_30_gb(path, head):
    with open(path, "wb") as f:
        f.write(head)
        f.truncate(30 << 30)


def wav_header_over_30_gb(path):
    """A WAV header that claims the whole sparse file as samples: the
    player sounds its silence, reading on as it plays."""
    fmt = struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16)
    _over_30_gb(path, b"RIFF\xff\xff\xff\xffWAVE" + b"fmt " + struct.pack("<I", 16) + fmt +
                b"data\xff\xff\xff\xff")


def flac_header_over_30_gb(path):
    _over_30_gb(path, b"fLaC")


def ogg_page_over_30_gb(path):
    """The first page of an Ogg Vorbis stream, and no other."""
    with open(os.path.join(FIXTURES, "vorbis_44k_stereo.ogg"), "rb") as f:
        _over_30_gb(path, f.read(58))


def folder(path):
    os.mkdir(path)


def cannot_be_opened(path):
    """A file that open() refuses. Tests run as root, which reads a file of
    any mode, so there a link that loops on itself stands in (ELOOP)."""
    if os.geteuid() == 0:
        os.symlink(os.path.basename(path), path)
    else:
        with open(path, "wb") as f:
            f.write(b"\xff\xfb\x90\x64" * 1000)
        os.chmod(path, 0)


# Cells and the clips they sound, each replaced by one odd file.
CASES = [
    ("fifo", (1, 1), "手枪声音.mp3", make_fifo),
    ("link to /dev/zero", (3, 5), "鼓声.mp3", link_to_dev_zero),
    ("30 GB sparse file", (6, 3), "机枪扫射.mp3", sparse_30_gb),
    ("folder", (4, 6), "直升飞机.mp3", folder),
    ("file that cannot be opened", (2, 2), "救护车.mp3", cannot_be_opened),
    ("WAV header over a 30 GB sparse file", (2, 3), "敲钟声.mp3", wav_header_over_30_gb),
    ("FLAC header over a 30 GB sparse file", (2, 4), "敲锣声音.mp3", flac_header_over_30_gb),
    ("Ogg page over a 30 GB sparse file", (2, 5), "男人咳嗽声.mp3", ogg_page_over_30_gb),
]


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


@harness.needs_session
class OddFilesTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.folder = harness.copy_program(os.path.join(self.scratch.name, "ravelko"))
        for _, _, name, make in CASES:
            path = os.path.join(self.folder, name)
            os.unlink(path)
            make(path)
        config = os.path.join(self.scratch.name, "config")
        os.makedirs(config)
        self.program = harness.RunningProgram(self.folder,
                                              env=dict(os.environ, XDG_CONFIG_HOME=config))
        self.assertTrue(self.program.find_window(), "the window did not appear")

    def tearDown(self):
        self.program.close()
        self.scratch.cleanup()

    def note(self, text):
        sys.stderr.write("\n  %s\n" % text)

    def click(self, cell):
        self.program.click(*cell_centre(*cell))

    def assert_answers(self, what):
        """置顶 and 取消置顶 take effect within PROMPT each."""
        for cell, wanted in ((PIN_ON, True), (PIN_OFF, False)):
            started = time.monotonic()
            self.click(cell)
            self.assertTrue(harness.wait_for(lambda: pinned(self.program) == wanted, PROMPT, 0.01),
                            "after the %s, the window did not answer within %.1f s" % (what, PROMPT))
            self.note("%s: the window answered in %.2f s" % (what, time.monotonic() - started))

    def assert_glass_is_heard(self, what):
        recording = SinkRecording()
        self.click(GLASS_CELL)
        heard = recording.wait_until_heard()
        recording.stop(tail=0)
        self.assertTrue(heard, "after the %s, the next clip was not heard" % what)

    def test_odd_clips_leave_the_program_answering_and_sounding(self):
        pid = self.program.process.pid
        for what, cell, _, _ in CASES:
            # Measured around the odd clip alone: the clips heard in between
            # may leave allocator caches (and a sanitizer's quarantine) behind.
            baseline = rss_kb(pid)
            self.click(cell)
            self.assert_answers(what)
            # Long enough for a reader of the whole file to have grown by
            # hundreds of MB.
            time.sleep(0.5)
            growth = rss_kb(pid) - baseline
            self.note("%s: RSS grew by %d KB" % (what, growth))
            self.assertLess(growth, RSS_GROWTH_LIMIT_KB, "the %s grew memory" % what)
            self.assertIsNone(self.program.process.poll(), "the program ended on the %s" % what)
            self.assert_glass_is_heard(what)

    def test_esc_ends_the_program_at_once_after_each_odd_clip(self):
        for what, cell, _, _ in CASES:
            self.click(cell)
        self.assert_answers("clicks on every odd clip")
        started = time.monotonic()
        self.program.press_keys("Escape")
        self.assertEqual(self.program.wait(EXIT_PROMPT), 0,
                         "Esc did not end the program with status 0 within %.0f s" % EXIT_PROMPT)
        self.note("Esc ended the program in %.2f s" % (time.monotonic() - started))


if __name__ == "__main__":
    unittest.main()
