"""The cells' hotkeys from any window, on the real program and the real X
server: with another client's window focused, a cell's key is heard as its
sound and the pause cell's key pauses it; a key another client holds is
refused and said while the others act; a board.ini changed while the board
runs takes the new keys at once."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import harness
from xtest_keys import Keyboard

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "faults"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench", "soak"))
from sound_server import SinkRecording  # noqa: E402
import soak  # noqa: E402

FIXTURES = os.path.join(HERE, "..", "fixtures", "audio")
HEARD = 2000


def loudest(samples, hz):
    return max((step[0] for step in soak.tone_levels(list(samples), [hz])), default=0.0)


@harness.needs_session
class HotkeysTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.scratch, True)
        config = os.path.join(self.scratch, "config", "ravelko")
        os.makedirs(config)
        self.ini = os.path.join(config, "board.ini")
        self.tone = os.path.join(self.scratch, "tone.wav")
        # A long steady tone, so a pause is heard as the tone stopping.
        subprocess.run(["python3", "-c", (
            "import array,math,wave\n"
            "w=wave.open(%r,'wb');w.setnchannels(1);w.setsampwidth(2);w.setframerate(22050)\n"
            "w.writeframes(array.array('h',(int(12000*math.sin(2*math.pi*500*n/22050))"
            " for n in range(22050*6))).tobytes())") % self.tone], check=True)
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.scratch, "config"),
                        XDG_DATA_HOME=os.path.join(self.scratch, "data"),
                        RAVELKO_HOTKEY_BACKEND="x11")
        self.keyboard = Keyboard()
        self.addCleanup(self.keyboard.close)
        self.others = []

    def tearDown(self):
        for process in self.others:
            process.kill()
            process.wait()

    def write_board(self, text):
        with open(self.ini + ".new", "w") as f:
            f.write(text)
        os.replace(self.ini + ".new", self.ini)

    def start(self):
        program = harness.RunningProgram(os.path.dirname(harness.PROGRAM), env=self.env)
        self.addCleanup(program.close)
        self.assertTrue(program.find_window(), "the window did not appear")
        return program

    def focus_elsewhere(self):
        other = subprocess.Popen(["xmessage", "-geometry", "300x80+0+0", "the chat app"])
        self.others.append(other)
        window = harness.wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(other.pid), "--name", ""],
            capture_output=True, text=True).stdout.split(), 10)
        self.assertTrue(window, "the other window did not appear")
        harness.run("xdotool", "windowactivate", "--sync", window[0], check=False)
        time.sleep(0.3)

    def test_keys_act_from_another_window_and_pause(self):
        self.write_board("[1,1]\nsound=%s\ngain_db=0\nhotkey=Ctrl+Alt+K\n\n"
                         "[7,5]\nhotkey=Ctrl+Alt+P\n" % self.tone)
        self.start()
        time.sleep(1.0)  # board.ini is read on the board's worker
        self.focus_elsewhere()
        recording = SinkRecording(rate=soak.RATE)
        self.keyboard.press("ctrl+alt+k")
        time.sleep(1.0)
        self.keyboard.press("ctrl+alt+p")
        time.sleep(1.0)
        heard = recording.stop()
        steps = [step[0] for step in soak.tone_levels(list(heard), [500])]
        sounding = [i for i, level in enumerate(steps) if level > HEARD]
        self.assertTrue(sounding, "the key was not heard")
        # Paused: silent for the last half second although the tone lasts 6 s.
        self.assertLess(max(steps[-50:], default=0), HEARD)

    def test_a_key_another_program_holds_is_refused_and_the_others_act(self):
        # Another client takes Ctrl+Alt+J first (a second program's grab).
        holder = subprocess.Popen([sys.executable, os.path.join(HERE, "hold_key.py"), "ctrl+alt+j"],
                                  stdout=subprocess.PIPE, text=True)
        self.others.append(holder)
        self.assertEqual(holder.stdout.readline().strip(), "held")
        self.write_board("[1,1]\nhotkey=Ctrl+Alt+J\n\n[1,2]\nsound=%s\ngain_db=0\n"
                         "hotkey=Ctrl+Alt+L\n" % self.tone)
        program = self.start()
        time.sleep(1.0)
        self.focus_elsewhere()
        recording = SinkRecording(rate=soak.RATE)
        self.keyboard.press("ctrl+alt+l")
        time.sleep(1.0)
        self.assertGreater(loudest(recording.stop(), 500), HEARD)
        program.process.kill()
        _, errors = program.process.communicate(timeout=10)
        self.assertIn("Ctrl+Alt+J", errors.decode(errors="replace"))

    def test_a_board_ini_changed_while_running_takes_the_new_keys(self):
        self.write_board("[1,1]\nsound=%s\ngain_db=0\nhotkey=Ctrl+Alt+K\n" % self.tone)
        self.start()
        time.sleep(1.0)
        self.write_board("[1,1]\nsound=%s\ngain_db=0\nhotkey=Ctrl+Alt+M\n" % self.tone)
        time.sleep(1.5)  # the follower settles, reads and the keys are taken again
        self.focus_elsewhere()
        recording = SinkRecording(rate=soak.RATE)
        self.keyboard.press("ctrl+alt+k")
        time.sleep(1.0)
        self.assertLess(loudest(recording.stop(), 500), HEARD, "the old key still acts")
        recording = SinkRecording(rate=soak.RATE)
        self.keyboard.press("ctrl+alt+m")
        time.sleep(1.0)
        self.assertGreater(loudest(recording.stop(), 500), HEARD, "the new key does not act")

    def test_the_portal_binds_the_cells_keys_and_its_activation_is_heard(self):
        # A desktop's portal, on a bus of the test's own: the stand-in one.
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1", "--address=unix:path=%s/bus" % self.scratch],
                             capture_output=True, text=True, check=True).stdout.split()
        self.addCleanup(os.kill, int(bus[1]), 15)
        self.env.update(DBUS_SESSION_BUS_ADDRESS=bus[0], RAVELKO_HOTKEY_BACKEND="portal")
        portal = subprocess.Popen([os.path.join(os.path.dirname(harness.PROGRAM), "fake_portal")],
                                  env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True)
        self.others.append(portal)
        self.assertEqual(portal.stdout.readline().strip(), "ready")
        self.write_board("[1,1]\nsound=%s\ngain_db=0\ncaption=我的声音\nhotkey=Ctrl+Alt+K\n" % self.tone)
        self.start()
        shortcuts = []
        for line in portal.stdout:
            if line.startswith("shortcut "):
                shortcuts.append(line.rstrip("\n")[len("shortcut "):].split("\t"))
            if line.strip() == "end":
                break
        self.assertEqual(shortcuts, [["1,1", "我的声音", "CTRL+ALT+k"]])
        self.focus_elsewhere()
        recording = SinkRecording(rate=soak.RATE)
        portal.stdin.write("activate 1,1\n")
        portal.stdin.flush()
        time.sleep(1.0)
        self.assertGreater(loudest(recording.stop(), 500), HEARD)


if __name__ == "__main__":
    unittest.main()
