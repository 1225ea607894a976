"""Click to sound, end to end: real XTest clicks on the running program, and
the moment the first audible sample reaches the sound server, as the
preloaded write_shim notes it (a sample on a corked stream counts from its
uncork), with the clip as MP3 and again as FLAC and as Opus. The same for
the command line's play of the same cell: from the request written to the
board's control socket, and from the start of a `ravelko --play` process.
Peers: paplay and mpg123 -o pulse, from their process start to their first
audible sample. Run inside tools/test-session.sh; see run-click-latency.sh.

    click_latency.py <program> <shim.so> [clicks] [starts]
"""

import ctypes
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
import harness  # noqa: E402

CELL = (8 + 8 + 32, 176 + 40 + 16)  # the centre of cell (1, 1) in the client area
CLIP = "欢呼掌声.mp3"  # the clip of cell (1, 1)
SPACING = 0.6  # seconds between clicks: most clicks cut the clip before
# The same clicks with the clip in these formats, made by ffmpeg from it.
OTHER_FORMATS = {"flac": ["-c:a", "flac"], "opus": ["-c:a", "libopus", "-b:a", "96k"]}


class XTest:
    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display")

    def click(self, x, y):
        """Presses and releases button 1 at a screen point; returns the
        CLOCK_MONOTONIC time, in ns, just before the release was sent."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.x11.XSync(self.display, 0)
        time.sleep(0.05)  # a finger's press
        released = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)
        self.x11.XSync(self.display, 0)
        return released


class XTestKeys(XTest):
    """Key presses as a keyboard makes them, through XTest (not xdotool, which
    may remap a key while it types and miss a grab)."""

    def __init__(self):
        super().__init__()
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]

    def code(self, keysym):
        return self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(keysym.encode()))

    def press(self, modifiers, key):
        """Holds the modifiers, presses and releases key, lets them go; returns
        the CLOCK_MONOTONIC time, in ns, just before the key's press was sent
        (a grab acts on the press)."""
        held = [self.code(m) for m in modifiers]
        for code in held:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XSync(self.display, 0)
        pressed = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        self.xtst.XTestFakeKeyEvent(self.display, self.code(key), 1, 0)
        self.x11.XFlush(self.display)
        time.sleep(0.05)
        self.xtst.XTestFakeKeyEvent(self.display, self.code(key), 0, 0)
        for code in reversed(held):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XSync(self.display, 0)
        return pressed


def new_log():
    """A name for a shim log, in memory where the machine has a tmpfs: the
    shim writes through a shared mapping, and a page of it on a disk file
    system can cost milliseconds to dirty."""
    folder = "/dev/shm" if os.path.isdir("/dev/shm") else None
    return tempfile.mktemp(suffix=".log", dir=folder)


def events(log):
    out = []
    with open(log, errors="replace") as f:
        for line in f.read().rstrip("\0").splitlines():
            parts = line.split()
            if parts and parts[0] in "wcojJ":
                out.append((parts[0], int(parts[1]), parts[2] if len(parts) > 2 else "",
                            int(parts[3]) if len(parts) > 3 else 0))
    return out


def first_audible(evts, since, start_corked=True):
    """The first moment after since at which an audible sample is on an
    uncorked stream, and when the clip file was opened. Our streams are
    made corked; the peers' are not."""
    corked = {}
    pending = {}  # stream -> time of its first audible write while corked
    opened = None
    for kind, at, stream, value in evts:
        if kind == "c":
            corked[stream] = value == 1
            if at >= since and value == 0 and stream in pending:
                return max(at, pending[stream]), opened
        if at < since:
            continue
        if kind == "o" and opened is None:
            opened = at
        if kind == "w" and value == 1:
            if not corked.get(stream, start_corked):
                return at, opened
            pending.setdefault(stream, at)
    return None, opened


def latencies_after(evts, times):
    """Each moment's latency (ms) to the first audible sample after it; the
    moments no sound followed are left out."""
    out = []
    for at in times:
        audible, _ = first_audible(evts, at)
        if audible is not None:
            out.append((audible - at) / 1e6)
    return out


def start_program(program, shim, log, env):
    env = dict(env, LD_PRELOAD=shim, RAVELKO_SHIM_LOG=log)
    running = harness.RunningProgram(os.path.dirname(program), env=env)
    if not running.find_window():
        raise RuntimeError("the window did not appear")
    return running


def screen_point(running):
    x, y, _, _ = running.client_geometry()
    return x + CELL[0], y + CELL[1]


def click_latencies(program, shim, clicks):
    """Latencies (ms) of clicks after the first, and click-to-open times."""
    xtest = XTest()
    log = new_log()
    running = start_program(program, shim, log, os.environ)
    point = screen_point(running)
    xtest.click(*point)  # the first click, measured separately
    time.sleep(SPACING)
    times = []
    for _ in range(clicks):
        times.append(xtest.click(*point))
        time.sleep(SPACING)
    time.sleep(0.5)
    running.press_keys("Escape")
    running.wait(5)
    running.close()
    evts = events(log)
    os.unlink(log)
    latencies, to_open = [], []
    for released in times:
        audible, opened = first_audible(evts, released)
        if audible is not None:
            latencies.append((audible - released) / 1e6)
        if opened is not None:
            to_open.append((opened - released) / 1e6)
    return latencies, to_open


def command_latencies(program, shim, count):
    """Latencies (ms) of the command line's play of the clicked cell: from the
    request written to the control socket, and from the start of a
    `ravelko --play` process (its own start-up included)."""
    log = new_log()
    running = start_program(program, shim, log, os.environ)
    control = os.path.join(os.environ["XDG_RUNTIME_DIR"], "ravelko", "control")
    requests, starts = [], []
    for _ in range(count):
        with socket.socket(socket.AF_UNIX) as peer:
            peer.connect(control)
            requests.append(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
            peer.sendall(b"play 1,1\n")
            peer.recv(64)
        time.sleep(SPACING)
    for _ in range(count):
        starts.append(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
        subprocess.run([program, "--play", "1,1"], check=True, timeout=10)
        time.sleep(SPACING)
    time.sleep(0.5)
    running.close()
    evts = events(log)
    os.unlink(log)
    return latencies_after(evts, requests), latencies_after(evts, starts)


def hotkey_latencies(program, shim, count):
    """Latencies (ms) of cell (1, 1)'s hotkey, Ctrl+Alt+K, pressed while
    another window has the focus: from the key's press to the first audible
    sample, as for clicks."""
    keys = XTestKeys()
    log = new_log()
    with tempfile.TemporaryDirectory() as config:
        os.makedirs(os.path.join(config, "ravelko"))
        with open(os.path.join(config, "ravelko", "board.ini"), "w") as f:
            f.write("[1,1]\nhotkey=Ctrl+Alt+K\n")
        env = dict(os.environ, XDG_CONFIG_HOME=config, RAVELKO_HOTKEY_BACKEND="x11")
        running = start_program(program, shim, log, env)
        other = subprocess.Popen(["xmessage", "-geometry", "200x60+0+0", "the chat app"])
        window = harness.wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(other.pid), "--name", ""],
            capture_output=True, text=True).stdout.split(), 10)
        if window:
            harness.run("xdotool", "windowactivate", "--sync", window[0], check=False)
        time.sleep(0.3)
        times = []
        for _ in range(count):
            times.append(keys.press(["Control_L", "Alt_L"], "k"))
            time.sleep(SPACING)
        time.sleep(0.5)
        other.kill()
        other.wait()
        running.close()
    evts = events(log)
    os.unlink(log)
    return latencies_after(evts, times)


def first_clicks(program, shim, starts):
    xtest = XTest()
    latencies = []
    for _ in range(starts):
        log = new_log()
        running = start_program(program, shim, log, os.environ)
        released = xtest.click(*screen_point(running))
        time.sleep(1.0)
        running.close()
        audible, _ = first_audible(events(log), released)
        os.unlink(log)
        if audible is not None:
            latencies.append((audible - released) / 1e6)
    return latencies


def program_with_clip_as(program, clip, fmt, scratch):
    """A copy of the program's folder, in scratch, whose clip of cell (1, 1)
    holds the same sound in another format, under the same name: the player
    tells it by content."""
    folder = os.path.join(scratch, fmt)
    shutil.copytree(os.path.dirname(program), folder, symlinks=True)
    target = os.path.join(folder, CLIP)
    codec = OTHER_FORMATS[fmt]
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", clip] + codec + [target + "." + fmt],
                   check=True)
    os.replace(target + "." + fmt, target)
    return os.path.join(folder, os.path.basename(program))


def peer_latencies(command, shim, runs):
    latencies = []
    for _ in range(runs):
        log = new_log()
        env = dict(os.environ, LD_PRELOAD=shim, RAVELKO_SHIM_LOG=log)
        started = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=30)
        audible, _ = first_audible(events(log), started, start_corked=False)
        os.unlink(log)
        if audible is not None:
            latencies.append((audible - started) / 1e6)
    return latencies


def main():
    program, shim = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    clicks = int(sys.argv[3]) if len(sys.argv) > 3 else 49
    starts = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    clip = os.path.join(os.path.dirname(program), CLIP)
    wav = tempfile.mktemp(suffix=".wav")
    subprocess.run(["mpg123", "-q", "-w", wav, clip], check=True)

    latencies, to_open = click_latencies(program, shim, clicks)
    by_request, by_command = command_latencies(program, shim, clicks)
    by_hotkey = hotkey_latencies(program, shim, clicks)
    with tempfile.TemporaryDirectory() as scratch:
        others = {fmt: click_latencies(program_with_clip_as(program, clip, fmt, scratch), shim,
                                       clicks)[0]
                  for fmt in OTHER_FORMATS}
    first = first_clicks(program, shim, starts)
    paplay = peer_latencies(["paplay", wav], shim, 11)
    mpg123 = peer_latencies(["mpg123", "-q", "-o", "pulse", clip], shim, 11)
    os.unlink(wav)

    ours = statistics.median(latencies)
    print("clicks_measured %d of %d" % (len(latencies), clicks))
    print("click_to_sound_median_ms %.3f" % ours)
    print("click_to_sound_max_ms %.3f" % max(latencies))
    print("click_to_clip_open_median_ms %.3f" % statistics.median(to_open))
    for fmt, values in others.items():
        print("%s_clicks_measured %d of %d" % (fmt, len(values), clicks))
        print("%s_click_to_sound_median_ms %.3f" % (fmt, statistics.median(values)))
        print("%s_click_to_sound_max_ms %.3f" % (fmt, max(values)))
    print("first_click_to_sound_median_ms %.3f (of %d starts)" % (statistics.median(first),
                                                                  len(first)))
    print("hotkey_press_to_sound_median_ms %.3f (max %.3f, %d of %d)"
          % (statistics.median(by_hotkey), max(by_hotkey), len(by_hotkey), clicks))
    print("command_request_to_sound_median_ms %.3f (max %.3f, %d of %d)"
          % (statistics.median(by_request), max(by_request), len(by_request), clicks))
    print("command_process_start_to_sound_median_ms %.3f (max %.3f, %d of %d)"
          % (statistics.median(by_command), max(by_command), len(by_command), clicks))
    for name, values in (("paplay", paplay), ("mpg123_o_pulse", mpg123)):
        peer = statistics.median(values)
        print("%s_start_to_sound_median_ms %.3f ratio_to_ours %.1f" % (name, peer, peer / ours))


if __name__ == "__main__":
    main()
