"""The test session is sealed from the desktop it runs on. Here the current
session plays the desktop: it has a session bus of its own making (as a
desktop's, or one that dbus-x11 autolaunched), a display, a sound server and
home folders. A test session started from it must come up with both of the
fault tests' sound servers (PulseAudio claims a name on the session bus and
exits when another daemon holds it), and must show its command nothing of
the desktop's."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "session_probe.py")


def bus_names(address):
    out = subprocess.run(
        ["dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
        capture_output=True, text=True, timeout=10, check=True).stdout
    return [line.split('"')[1] for line in out.splitlines() if line.strip().startswith("string")]


@harness.needs_session
class SealedSessionTest(unittest.TestCase):
    def test_a_session_inside_a_desktop_with_a_bus_sees_only_its_own(self):
        with tempfile.TemporaryDirectory() as desktop:
            bus = subprocess.run(
                ["dbus-daemon", "--session", "--address=unix:path=%s/bus" % desktop, "--fork",
                 "--print-address=1", "--print-pid=1"],
                capture_output=True, text=True, check=True).stdout.split()
            address, bus_pid = bus[0], int(bus[1])
            try:
                outer = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address,
                             HOME=os.path.join(desktop, "home"),
                             XDG_CONFIG_HOME=os.path.join(desktop, "config"),
                             XDG_DATA_HOME=os.path.join(desktop, "data"),
                             XDG_RUNTIME_DIR=desktop)
                result = subprocess.run(
                    [os.path.join(ROOT, "tools", "test-session.sh"), "--", sys.executable, PROBE],
                    env=outer, capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stderr)
                seen = json.loads(result.stdout.splitlines()[-1])
                self.assertTrue(seen["session_server_answers"])
                self.assertTrue(seen["second_server_answers"], seen["second_server_log"])
                for name in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "PULSE_SERVER", "HOME",
                             "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
                    with self.subTest(name=name):
                        self.assertNotEqual(seen["env"].get(name), outer.get(name))
                self.assertNotIn("org.PulseAudio1", bus_names(address))
                self.assertFalse(os.path.exists(os.path.join(desktop, "home")),
                                 "the session wrote into the desktop's home")
            finally:
                os.kill(bus_pid, 15)


if __name__ == "__main__":
    unittest.main()
