"""The real program's command line against the real board on the test
session's X server and sound server: commands are heard and listed, a second
start raises the board already running, a command with no board fails at
once, another user is refused, and bad arguments get the usage."""

import os
import pwd
import shutil
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

RATE = harness.RATE
# A hang guard for commands that must end at once, not a speed goal.
AT_ONCE = 5.0


def command(*args, env=None, user=None):
    """Runs the program with args as a command; its CompletedProcess."""
    prefix = []
    if user:
        prefix = ["setpriv", "--reuid=" + user, "--regid=nogroup", "--clear-groups", "--"]
    return subprocess.run(prefix + [harness.PROGRAM, *args], capture_output=True, text=True,
                          env=env or os.environ.copy(), timeout=30)


def board_windows():
    out = harness.run("xdotool", "search", "--all", "--onlyvisible", "--name",
                      "^" + harness.TITLE + "$", check=False)
    return out.split()


def active_window():
    return harness.run("xdotool", "getactivewindow", check=False).strip()


def top_window():
    """The window the window manager stacks above every other, as xdotool names it."""
    out = harness.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING", check=False)
    if "#" not in out:
        return None
    return str(int(out.split("#", 1)[1].split(",")[-1], 16))


def control_folder():
    return os.path.join(os.environ["XDG_RUNTIME_DIR"], "ravelko")


@harness.needs_session
class CommandsToTheRunningBoardTest(unittest.TestCase):
    def setUp(self):
        self.program_dir = os.path.dirname(harness.PROGRAM)
        self.board = harness.RunningProgram(self.program_dir)
        self.assertTrue(self.board.find_window(), "the window did not appear")

    def tearDown(self):
        self.board.close()

    def clip(self, name):
        return harness.decode(os.path.join(self.program_dir, name))

    def assert_done(self, result):
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_play_by_place_and_by_caption_is_heard(self):
        for args, clip in ((("--play", "3,4"), "鬼叫声(男).mp3"),
                           (("--play", "救护车"), "救护车.mp3"),
                           (("--play=5,3",), "砸玻璃声音.mp3")):
            with self.subTest(args=args):
                recorder = harness.Recorder()
                self.assert_done(command(*args))
                time.sleep(1.0)
                heard = recorder.stop()
                start = harness.first_sound(heard)
                self.assertIsNotNone(start, "nothing was heard")
                wanted = self.clip(clip)[: RATE // 2]
                fit, _ = harness.best_match(heard[start: start + RATE], wanted)
                self.assertGreater(fit, 0.6, "%s was not heard" % clip)

    def test_pause_pauses_the_clip(self):
        recorder = harness.Recorder()
        self.assert_done(command("--play", "2,2"))  # 救护车, three seconds long
        time.sleep(0.6)
        self.assert_done(command("--pause"))
        time.sleep(1.0)
        heard = recorder.stop()
        self.assertIsNotNone(harness.first_sound(heard))
        # Nothing after the pause (the recorder's own tail is 2.5 s long).
        self.assertIsNone(harness.first_sound(heard[-int(3.0 * RATE):]), "sound went on after --pause")

    def test_list_shows_every_cell_with_its_caption(self):
        result = command("--list")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 49, result.stdout)
        cells = [line.split("\t") for line in lines]
        self.assertEqual([c[0] for c in cells],
                         ["%d,%d" % (r, c) for r in range(1, 8) for c in range(1, 8)])
        self.assertTrue(all(len(c) == 3 for c in cells), result.stdout)
        captions = {c[0]: c[1] for c in cells}
        self.assertEqual((captions["1,1"], captions["2,2"], captions["7,5"], captions["7,7"]),
                         ("手枪声音", "救护车", "暂停", "取消置顶"))

    def test_a_caption_no_cell_has_is_said_and_does_nothing(self):
        recorder = harness.Recorder()
        result = command("--play", "救护")
        heard = recorder.stop()
        self.assertEqual(result.returncode, 1)
        self.assertIn("救护", result.stderr)
        self.assertIsNone(harness.first_sound(heard))

    def test_a_second_start_raises_the_board_and_ends(self):
        other = subprocess.Popen(["xmessage", "-name", "ravelko_other", "another program"],
                                 stderr=subprocess.DEVNULL)
        try:
            other_window = harness.wait_for(lambda: harness.run(
                "xdotool", "search", "--onlyvisible", "--classname", "^ravelko_other$",
                check=False).split())
            self.assertTrue(other_window, "the other program's window did not appear")
            harness.run("xdotool", "windowactivate", "--sync", other_window[0], check=False)
            self.assertNotEqual(active_window(), self.board.window)
            second = command()
            self.assertEqual((second.returncode, second.stderr), (0, ""))
            self.assertTrue(harness.wait_for(lambda: active_window() == self.board.window, 5),
                            "the board was not made the active window")
            self.assertTrue(harness.wait_for(lambda: top_window() == self.board.window, 5),
                            "the board was not raised")
            # Minimised, it comes back too.
            harness.run("xdotool", "windowminimize", "--sync", self.board.window, check=False)
            self.assertEqual(command().returncode, 0)
            self.assertTrue(harness.wait_for(lambda: active_window() == self.board.window, 5),
                            "the minimised board was not brought back")
            self.assertEqual(board_windows(), [self.board.window])
            self.assertIsNone(self.board.process.poll())
        finally:
            other.kill()
            other.wait()

    def test_another_user_is_refused(self):
        if os.geteuid() != 0 or not shutil.which("setpriv"):
            self.skipTest("needs root to act as another user")
        nobody = pwd.getpwnam("nobody")
        env = dict(os.environ, HOME="/nonexistent")
        # As made, the folder is closed to other users: nobody cannot even reach the socket.
        result = command("--play", "2,2", env=env, user="nobody")
        self.assertEqual(result.returncode, 1, result.stderr)
        # Opened by hand (and only here), the board itself still refuses them...
        folder = control_folder()
        opened = [(p, os.stat(p).st_mode & 0o777) for p in
                  (os.path.dirname(os.environ["XDG_RUNTIME_DIR"]), os.environ["XDG_RUNTIME_DIR"],
                   folder, os.path.join(folder, "control"))]
        try:
            for path, mode in opened:
                os.chmod(path, mode | 0o077 if path.endswith("control") else mode | 0o011)
            recorder = harness.Recorder()
            peer = subprocess.run(
                ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                 "--clear-groups", "--", sys.executable, "-c",
                 "import socket, sys\n"
                 "s = socket.socket(socket.AF_UNIX)\n"
                 "s.settimeout(5)\n"
                 "s.connect(sys.argv[1])\n"
                 "try:\n"
                 "    s.sendall(b'play 2,2\\npause\\n')\n"
                 "except OSError:\n"
                 "    pass  # refused before it could say anything\n"
                 "print(s.recv(4096).decode(), end='')\n",
                 os.path.join(folder, "control")],
                capture_output=True, text=True, timeout=30)
            # ...and the program, run as them, will not talk to another user's board.
            result = command("--play", "2,2", env=env, user="nobody")
            heard = recorder.stop()
        finally:
            for path, mode in opened:
                os.chmod(path, mode)
        self.assertEqual(peer.returncode, 0, peer.stderr)
        self.assertTrue(peer.stdout.startswith("error refused"), peer.stdout)
        self.assertEqual(result.returncode, 1)
        self.assertIn("another user", result.stderr)
        self.assertIsNone(harness.first_sound(heard), "another user's command was played")


@harness.needs_session
class WithoutARunningBoardTest(unittest.TestCase):
    def test_commands_fail_at_once_and_start_nothing(self):
        for args in (("--play", "3,4"), ("--play", "救护车"), ("--pause",), ("--list",)):
            with self.subTest(args=args):
                began = time.monotonic()
                result = command(*args)
                self.assertLess(time.monotonic() - began, AT_ONCE)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertIn("no board is running", result.stderr)
                self.assertEqual(board_windows(), [])

    def test_without_a_runtime_folder_a_command_says_why(self):
        env = dict(os.environ)
        del env["XDG_RUNTIME_DIR"]
        result = command("--pause", env=env)
        self.assertEqual(result.returncode, 1)
        self.assertIn("XDG_RUNTIME_DIR", result.stderr)

    def test_bad_arguments_get_the_usage_and_status_2(self):
        for args in (("--bogus",), ("--play",), ("--play", "8,1"), ("--play", "0,3"),
                     ("--list", "extra"), ("-platform", "offscreen"), ("x.mp3",)):
            with self.subTest(args=args):
                result = command(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertIn("Usage: ravelko", result.stderr)
                self.assertEqual(board_windows(), [])

    def test_help_goes_to_standard_output(self):
        result = command("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn("--play R,C", result.stdout)

    def test_two_boards_started_at_once_make_one(self):
        program_dir = os.path.dirname(harness.PROGRAM)
        boards = [harness.RunningProgram(program_dir) for _ in range(2)]
        try:
            ended = harness.wait_for(lambda: [b for b in boards if b.process.poll() is not None], 30)
            self.assertEqual(len(ended), 1, "both boards kept running, or both ended")
            self.assertEqual(ended[0].process.returncode, 0)
            running = [b for b in boards if b not in ended][0]
            self.assertTrue(running.find_window())
            time.sleep(0.5)
            self.assertEqual(board_windows(), [running.window])
            self.assertIsNone(running.process.poll())
            self.assertEqual(command("--pause").returncode, 0)
        finally:
            for b in boards:
                b.close()


if __name__ == "__main__":
    unittest.main()
