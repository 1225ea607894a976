"""Runs the Windows program under Wine on the test session's X server and
sound server (tools/test-session.sh), for the end-to-end tests of this
folder. The program is driven and heard with the Linux tests' own tools
(tests/e2e/harness.py): under Wine a top-level window is an X window the
size of its client area, so clicks, keys and recordings work unchanged.
What X cannot show (the window's own rectangle, file attributes, the
modules a process loaded) the wine_probe.exe beside the program's tests
asks Windows for.

Wine needs a prefix (its C: drive and registry). Making one takes seconds,
so the session makes one, once, as a template, and each test class
works in a copy of its own: no class sees another's files, and a class's
Wine processes all end with its prefix."""

import fcntl
import os
import pwd
import shutil
import subprocess
import tempfile
import unittest
import unittest.mock

import harness

PROBE = os.environ.get("RAVELKO_WINE_PROBE", "")
WINE_ENV = {
    "WINEDEBUG": "-all",
    # No prompts to install Mono or Gecko: the program needs neither.
    "WINEDLLOVERRIDES": "mscoree,mshtml=",
    # The ANSI code page is 936 (GBK), as on the hosts' Chinese Windows.
    "LANG": "zh_CN.UTF-8",
    "LC_ALL": "zh_CN.UTF-8",
}
BOOT_TIMEOUT = 300  # seconds; wineboot takes about 10 on an idle machine


def needs_wine(test_case):
    """Skips a test class outside a test session or without Wine, the probe
    or the Windows program."""
    ready = (os.environ.get("DISPLAY") and os.environ.get("PULSE_SERVER")
             and os.environ.get("RAVELKO_SESSION_DIR") and shutil.which("wine")
             and harness.PROGRAM.endswith(".exe") and PROBE)
    if not ready:
        return unittest.skip("needs tools/test-session.sh, wine, RAVELKO_PROGRAM (.exe) "
                             "and RAVELKO_WINE_PROBE")(test_case)
    return test_case


def _wine_env(prefix):
    return dict(os.environ, WINEPREFIX=prefix, **WINE_ENV)


def _template():
    """The session's booted prefix, made by whichever test module asks first
    (test modules may run side by side)."""
    folder = os.path.join(os.environ["RAVELKO_SESSION_DIR"], "wine-template")
    ready = os.path.join(folder, ".booted")
    with open(folder + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(ready):
            shutil.rmtree(folder, ignore_errors=True)
            env = _wine_env(folder)
            subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=BOOT_TIMEOUT,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The services wineboot started write the registry as they end.
            subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=BOOT_TIMEOUT)
            open(ready, "w").close()
    return folder


class WinePrefix:
    """A private Wine prefix; close() ends every Wine process in it."""

    def __init__(self):
        self.scratch = tempfile.mkdtemp(prefix="wine.", dir=os.environ["RAVELKO_SESSION_DIR"])
        self.path = os.path.join(self.scratch, "prefix")
        shutil.copytree(_template(), self.path, symlinks=True)
        self.env = _wine_env(self.path)
        self.copies = 0

    @property
    def drive_c(self):
        return os.path.join(self.path, "drive_c")

    @property
    def appdata(self):
        """The folder SHGetSpecialFolderPathA(CSIDL_APPDATA) gives."""
        user = pwd.getpwuid(os.getuid()).pw_name
        return os.path.join(self.drive_c, "users", user, "AppData", "Roaming")

    def windows_path(self, path):
        """The name a Windows program in this prefix knows path by."""
        path = os.path.abspath(path)
        if path == self.drive_c or path.startswith(self.drive_c + os.sep):
            return "C:" + path[len(self.drive_c):].replace("/", "\\")
        return "Z:" + path.replace("/", "\\")

    def program_copy(self, program_dir=None):
        """A fresh copy of the program's folder on drive C: the program and
        what ships beside it, without the build's other executables and
        without a skinning library a run there may have written."""
        self.copies += 1
        source = program_dir or os.path.dirname(harness.PROGRAM)
        name = os.path.basename(harness.PROGRAM)

        def left_out(folder, entries):
            if folder != source:
                return []
            return [e for e in entries
                    if e.lower().endswith((".exe", ".dll", ".pdb")) and e != name]
        return shutil.copytree(source, os.path.join(self.drive_c, "ravelko-%d" % self.copies),
                               ignore=left_out)

    def run(self, *args, timeout=60):
        """A Windows command run to its end: (exit status, standard output)."""
        done = subprocess.run(["wine", *args], env=self.env, capture_output=True, timeout=timeout,
                              cwd=self.scratch)
        return done.returncode, done.stdout.decode("utf-8", "replace")

    def probe(self, *args):
        status, out = self.run(PROBE, *args)
        return out if status == 0 else None

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False, timeout=60)
        shutil.rmtree(self.scratch, ignore_errors=True)


class WineProgram(harness.RunningProgram):
    """The Windows program started with `wine` from a folder of the prefix,
    env adding to the prefix's environment. The X window Wine makes carries
    the Unix process's id, so the harness finds, clicks and types into it as
    into the Linux program's."""

    def __init__(self, prefix, program_dir, args=(), env=None):
        self.prefix = prefix
        self.program_dir = program_dir
        self.log = tempfile.TemporaryFile(dir=prefix.scratch)
        self.process = subprocess.Popen(
            ["wine", os.path.join(program_dir, os.path.basename(harness.PROGRAM)), *args],
            cwd=prefix.scratch, env=dict(prefix.env, **(env or {})), stdin=subprocess.DEVNULL,
            stdout=self.log, stderr=subprocess.STDOUT)
        self.window = None

    def find_window(self, timeout=60.0):
        # A prefix's first program also starts Wine's own services.
        return super().find_window(timeout)

    def win32_geometry(self):
        """What Windows says of the window: {"window": (x, y, w, h), "client":
        (x, y, w, h) on the screen, "pid": Windows process id}; None when
        there is no window of the title."""
        out = self.prefix.probe("window", harness.TITLE)
        if not out:
            return None
        words = out.split()
        return {"window": tuple(int(v) for v in words[1:5]),
                "client": tuple(int(v) for v in words[6:10]), "pid": int(words[11])}

    def press_keys(self, *keys):
        """Keys typed once Windows has given the window the keyboard: X
        may show it focused a moment before Wine passes keys to it."""
        harness.run("xdotool", "windowactivate", "--sync", self.window, check=False)
        harness.wait_for(lambda: self.prefix.probe("foreground", harness.TITLE) is not None, 10)
        harness.run("xdotool", "key", "--clearmodifiers", *keys)

    def list_items(self):
        """The items of the window's list box (the playlist), in their
        order; None when Windows could not say."""
        out = self.prefix.probe("list-items", harness.TITLE)
        if out is None:
            return None
        return [line[len("item "):] for line in out.splitlines() if line.startswith("item ")]

    def modules(self):
        """The full Windows paths of the modules the program's process has loaded."""
        out = self.prefix.probe("modules", harness.TITLE) or ""
        return [line[len("module "):] for line in out.splitlines() if line.startswith("module ")]

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


class PrefixTestCase(unittest.TestCase):
    """A test class with one prefix for all its tests (self.prefix), which
    starts the program (self.start) from a fresh copy of its folder.

    A Linux end-to-end test class listed after this one among the bases runs
    its own tests on the Windows program: the harness's RunningProgram
    starts the program under Wine while they run."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = WinePrefix()

    @classmethod
    def tearDownClass(cls):
        cls.prefix.close()

    def setUp(self):
        under_wine = unittest.mock.patch.object(
            harness, "RunningProgram",
            lambda program_dir, *_args, **_kwargs: WineProgram(
                self.prefix, self.prefix.program_copy(program_dir)))
        under_wine.start()
        self.addCleanup(under_wine.stop)
        super().setUp()

    def start(self, program_dir=None, args=()):
        program = WineProgram(self.prefix, self.prefix.program_copy(program_dir), args)
        self.addCleanup(program.close)
        self.assertTrue(program.find_window(), "the window did not appear:\n" + program.output())
        return program
