"""music.ini survives the program being killed (SIGKILL) at any moment while
it deletes playlist entries: after each kill the file holds exactly the
playlist before or after some delete, never a cut or empty file. (Which
entry a delete removes is not predicted exactly: the file is only required to
hold whole original entries, in order, none restored.)"""

import os
import random
import subprocess
import tempfile
import time
import unittest

from sound_server import harness

LIST_BOX = (544, 200)
FIRST_ITEM = (LIST_BOX[0] + 40, LIST_BOX[1] + 12)
DELETE = (688 + 28, 512 + 12)  # 删除
ENTRIES = 300  # a longer file takes longer to write, widening the window to hit
DELETES_PER_RUN = 12
# The button held a moment, as a hand does: Qt takes a release followed at
# once by a move far away as a drag, and the list scrolls under it.
CLICK = ["mousedown", "1", "sleep", "0.03", "mouseup", "1"]
RUNS = 8  # half killed at random moments, half while a new file is being written


def playlist_bytes(names):
    text = "[音乐]\r\n" + "".join("%s=/home/host/歌曲/%s.mp3\r\n" % (n, n) for n in names)
    return text.encode("gb18030")


def entries_of(data):
    """The entry names of a whole playlist file as playlist_bytes writes it,
    or None when it is not one (cut, empty, garbled)."""
    try:
        text = data.decode("gb18030")
    except UnicodeDecodeError:
        return None
    header = "[音乐]\r\n"
    if not text.startswith(header):
        return None
    body = text[len(header):]
    if body and not body.endswith("\r\n"):
        return None
    names = []
    for line in body.split("\r\n")[:-1]:
        name, _, path = line.partition("=")
        if path != "/home/host/歌曲/%s.mp3" % name:
            return None
        names.append(name)
    return names


def wait_for_temporary(folder, nth, timeout=3.0):
    """Polls until the nth temporary file beside music.ini has been seen
    (each delete writes one). True when it was."""
    seen = set()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for name in os.listdir(folder):
            if name.startswith("music.ini.") and name not in seen:
                seen.add(name)
                if len(seen) == nth:
                    return True
    return False


def is_subsequence(part, whole):
    rest = iter(whole)
    return all(any(n == m for m in rest) for n in part)


@harness.needs_session
class PlaylistKillTest(unittest.TestCase):
    def test_a_killed_delete_leaves_the_old_or_the_new_playlist(self):
        names = ["第%03d首 song" % i for i in range(ENTRIES)]
        rng = random.Random(int(os.environ.get("RAVELKO_FAULT_SEED", time.time_ns())))
        with tempfile.TemporaryDirectory() as scratch:
            config = os.path.join(scratch, "config")
            folder = os.path.join(config, "ravelko")
            os.makedirs(folder)
            path = os.path.join(folder, "music.ini")
            with open(path, "wb") as f:
                f.write(playlist_bytes(names))
            env = dict(os.environ, XDG_CONFIG_HOME=config)
            kept = names
            report = []
            in_write = 0
            for run in range(RUNS):
                program = harness.RunningProgram(os.path.dirname(harness.PROGRAM), env=env)
                try:
                    self.assertTrue(program.find_window(), "the window did not appear")
                    cx, cy, _, _ = program.client_geometry()
                    steps = []
                    for _ in range(DELETES_PER_RUN):
                        steps += ["mousemove", str(cx + FIRST_ITEM[0]), str(cy + FIRST_ITEM[1]),
                                  *CLICK, "mousemove", str(cx + DELETE[0]), str(cy + DELETE[1]),
                                  *CLICK, "sleep", "0.05"]
                    clicking = subprocess.Popen(["xdotool", *steps])
                    if run % 2:
                        # Into the replacement itself: as soon as its
                        # temporary file shows, before the rename.
                        caught = wait_for_temporary(folder, rng.randrange(1, 4))
                        program.process.kill()
                        in_write += caught
                    else:
                        time.sleep(rng.uniform(0.05, 0.6))
                        program.process.kill()
                    program.process.wait()
                    clicking.wait()
                finally:
                    program.close()
                with open(path, "rb") as f:
                    now = f.read()
                left = entries_of(now)
                self.assertIsNotNone(left, "run %d: music.ini is cut or garbled (%d bytes)"
                                     % (run, len(now)))
                # Whole entries only, in their order, none come back.
                self.assertTrue(is_subsequence(left, kept),
                                "run %d: music.ini holds entries it should not" % run)
                self.assertEqual(now, playlist_bytes(left))
                strays = [n for n in os.listdir(folder) if n != "music.ini"]
                report.append("%d deleted, %d stray files" % (len(kept) - len(left), len(strays)))
                kept = left
            print("\nruns: " + "; ".join(report)
                  + "\nkills while a temporary file was there: %d" % in_write)
            # The kills must have come while deletes were going on.
            self.assertLess(len(kept), len(names), "no delete was made: the test drove nothing")


if __name__ == "__main__":
    unittest.main()
