"""Drives the real program on the test session's X server and listens to the
test session's sound server (see tools/test-session.sh)."""

import array
import math
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

PROGRAM = os.environ.get("RAVELKO_PROGRAM", "")
TITLE = "YY QT Ravelko"
SINK_MONITOR = os.environ.get("RAVELKO_TEST_SINK", "ravelko_sink") + ".monitor"
RATE = 44100


def needs_session(test_case):
    """Skips a test class when no test session or program is there."""
    if not os.environ.get("DISPLAY") or not os.environ.get("PULSE_SERVER") or not PROGRAM:
        return unittest.skip("needs tools/test-session.sh and RAVELKO_PROGRAM")(test_case)
    return test_case


def wait_for(predicate, timeout=10.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return predicate()


def run(*args, check=True):
    return subprocess.run(args, check=check, capture_output=True, text=True).stdout


class RunningProgram:
    """One started program: its process, its window and where it sits."""

    def __init__(self, program_dir, args=(), cwd=None, env=None):
        self.program_dir = program_dir
        self.process = subprocess.Popen(
            [os.path.join(program_dir, "ravelko"), *args],
            cwd=cwd or tempfile.gettempdir(),
            env=env or os.environ.copy(),
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
        )
        self.window = None

    def find_window(self, timeout=15.0):
        def search():
            out = subprocess.run(
                ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                 "--name", "^" + TITLE + "$"], capture_output=True, text=True).stdout.split()
            return out[0] if out else None
        self.window = wait_for(search, timeout)
        if self.window:
            # The window manager frames it a moment after it is mapped.
            wait_for(lambda: self.frame_extents() is not None, 5)
            time.sleep(0.3)
        return self.window

    def frame_extents(self):
        out = run("xprop", "-id", self.window, "_NET_FRAME_EXTENTS", check=False)
        if "=" not in out:
            return None
        return [int(v) for v in out.split("=", 1)[1].split(",")]

    def client_geometry(self):
        out = run("xwininfo", "-id", self.window)
        values = {}
        for line in out.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    values[key] = int(line.split(":")[1])
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"],
                values["Width"], values["Height"])

    def outer_geometry(self):
        left, right, top, bottom = self.frame_extents()
        x, y, w, h = self.client_geometry()
        return (x - left, y - top, w + left + right, h + top + bottom)

    def click(self, x, y, button=1):
        """A real click at a point of the window's client area."""
        cx, cy, _, _ = self.client_geometry()
        move_pointer(cx + x, cy + y)
        run("xdotool", "click", str(button))

    def press_keys(self, *keys):
        run("xdotool", "windowactivate", "--sync", self.window, check=False)
        run("xdotool", "key", "--clearmodifiers", *keys)

    def wait(self, timeout=10.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()


def move_pointer(x, y):
    """Puts the pointer at a point of the screen and returns once it is
    there. xdotool's --sync waits for the pointer to move, and one already
    at the point does not: that wait ends only by xdotool's own time limit
    (15 s here), so a second click on the same spot is moved to only when
    the pointer is elsewhere."""
    out = run("xdotool", "getmouselocation", "--shell")
    where = dict(line.split("=", 1) for line in out.split() if "=" in line)
    if (where.get("X"), where.get("Y")) != (str(x), str(y)):
        run("xdotool", "mousemove", "--sync", str(x), str(y))


def copy_program(destination):
    """A private copy of the program folder, so that a test may add, remove
    or protect files in it."""
    shutil.copytree(os.path.dirname(PROGRAM), destination, symlinks=True)
    return destination


class LoopedPlayback:
    """Plays data in a loop through pacat (raw s16le; pacat_args choose the
    device, rate and channels) until stopped. env chooses the server;
    stderr where pacat's complaints go."""

    def __init__(self, pacat_args, data, env=None, stderr=None):
        self.player = subprocess.Popen(
            ["pacat", "--playback", "--raw", "--format=s16le"] + pacat_args, env=env,
            stdin=subprocess.PIPE, stderr=stderr)
        self.data = data
        self.playing = True
        self.feeder = threading.Thread(target=self._feed, daemon=True)
        self.feeder.start()

    def _feed(self):
        try:
            while self.playing:
                self.player.stdin.write(self.data)
                self.player.stdin.flush()
        except (BrokenPipeError, ValueError, OSError):
            pass

    def stop(self):
        self.playing = False
        self.player.terminate()
        self.player.wait()
        self.feeder.join()
        try:
            self.player.stdin.close()
        except OSError:  # data the feeder wrote as the player was ended
            pass


class Recorder:
    """Records the null sink's monitor as signed 16-bit stereo at 44.1 kHz."""

    def __init__(self):
        # An idle null sink hands its monitor nothing, so silence would be
        # missing from the recording; a faint hum (far below any threshold
        # used here) keeps it running and the recording continuous.
        hum = array.array("h", [1, 1, -1, -1] * RATE * 2)
        self.keep_running = LoopedPlayback(
            ["--rate=%d" % RATE, "--channels=2", "--latency-msec=20"], hum.tobytes())
        self.file = tempfile.NamedTemporaryFile(suffix=".raw", delete=False,
                                                dir=os.environ.get("RAVELKO_SESSION_DIR"))
        self.process = subprocess.Popen(
            ["parec", "-d", SINK_MONITOR, "--raw", "--format=s16le", "--rate=%d" % RATE,
             "--channels=2", "--latency-msec=10"], stdout=self.file)
        # The monitor's first block comes a moment after the stream opens;
        # from then on the recording runs with the wall clock.
        wait_for(lambda: os.path.getsize(self.file.name) > 0, 10)

    def stop(self):
        # The monitor hands its data over in blocks of up to two seconds, and
        # parec drops what it holds when it is ended: let the last block come.
        time.sleep(2.5)
        self.process.terminate()
        self.process.wait()
        self.keep_running.stop()
        self.file.close()
        data = array.array("h")
        with open(self.file.name, "rb") as f:
            data.frombytes(f.read())
        os.unlink(self.file.name)
        return mono(data)


def mono(stereo):
    return [(stereo[i] + stereo[i + 1]) / 2 for i in range(0, len(stereo) - 1, 2)]


def decode(path):
    """The clip decoded by the mpg123 program, as mono samples at 44.1 kHz."""
    raw = subprocess.run(["mpg123", "-q", "-s", "-e", "s16", "-r", str(RATE), "--stereo", path],
                         check=True, capture_output=True).stdout
    data = array.array("h")
    data.frombytes(raw[: len(raw) - len(raw) % 2])
    return mono(data)


def envelope(samples, window=441):
    """RMS per 10 ms."""
    out = []
    for i in range(0, len(samples) - window + 1, window):
        chunk = samples[i:i + window]
        out.append(math.sqrt(sum(s * s for s in chunk) / window))
    return out


def first_sound(samples, threshold=300):
    for i, s in enumerate(samples):
        if abs(s) > threshold:
            return i
    return None


def best_match(heard, clip):
    """Where the clip's envelope best fits within what was heard: (normalised
    correlation, offset in samples). Envelopes, not samples, are compared, so
    the sound server's resampling and mixing do not matter. The clip's
    envelope is taken at four phases of the 10 ms grid: a rattle whose pulses
    come about 10 ms apart has a different envelope at each phase, and an
    exact copy of it would otherwise fit as badly as 0.6 when it falls
    between window edges."""
    best, where = 0.0, 0
    for phase in (0, 110, 220, 330):
        fit, offset = _best_match_on_grid(heard, clip[phase:])
        if fit > best:
            best, where = fit, offset - phase
    return best, where


def _best_match_on_grid(heard, clip):
    h, c = envelope(heard), envelope(clip)
    if not h or not c:
        return 0.0, 0
    n = min(len(c), len(h))
    c = c[:n]
    cm = sum(c) / n
    cdev = math.sqrt(sum((v - cm) ** 2 for v in c)) or 1.0
    best, where = 0.0, 0
    for offset in range(0, max(1, len(h) - n + 1)):
        seg = h[offset:offset + n]
        sm = sum(seg) / n
        sdev = math.sqrt(sum((v - sm) ** 2 for v in seg)) or 1.0
        corr = sum((a - sm) * (b - cm) for a, b in zip(seg, c)) / (sdev * cdev)
        if corr > best:
            best, where = corr, offset
    return best, where * 441


def envelope_match(heard, clip):
    return best_match(heard, clip)[0]
