"""What the chat microphone tests share: a fake microphone (a null sink fed a
steady tone, behind a remap source, made the default source), the program
started on a settings.ini of the test's own, the chat modules on the server,
and tone levels in recordings. Works on the session's PulseAudio and on
PipeWire (tools/test-session.sh --pipewire) alike."""

import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "faults"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench", "soak"))
from sound_server import SINK as PRIVATE_SINK, PrivateServer, SinkRecording, harness  # noqa: E402,F401
from sound_server_faults_test import cell_centre  # noqa: E402,F401
import soak  # noqa: E402

MIC_TONE = 600  # Hz, the host's voice
MIC_AMPLITUDE = 8000
CLIP_TONE = 1500  # Hz, the clip of TONE_CELL in the test's program copy
TONE_CELL = (3, 3)  # 给枪上膛
TONE_CLIP = "给枪上膛.mp3"
RATE = soak.RATE
HEARD = 2000  # a tone this loud (in sample units) sounds
SILENT = 300  # a tone below this does not
SERVER = os.environ.get("RAVELKO_SOUND_SERVER", "pulseaudio")


def pactl(*args, env=None, check=True):
    return subprocess.run(["pactl", *args], check=check, capture_output=True, text=True,
                          env=env).stdout.strip()


def chat_modules(env=None):
    """(index, name, arguments) of every module whose arguments name the chat
    microphone's sink or source."""
    found = []
    for line in pactl("list", "short", "modules", env=env).splitlines():
        fields = line.split("\t")
        if len(fields) >= 3 and ("ravelko_mix" in fields[2] or "ravelko_mic" in fields[2]):
            found.append((fields[0], fields[1], fields[2]))
    return found


def one_full_set(modules):
    names = sorted(name for _, name, _ in modules)
    return names == ["module-loopback", "module-null-sink", "module-remap-source"]


class FakeMicrophone:
    """A source named fake_mic that carries a steady MIC_TONE, the default
    source while it lives."""

    def __init__(self, name="fake_mic"):
        self.name = name
        self.modules = [
            pactl("load-module", "module-null-sink", "sink_name=%s_sink" % name, "rate=44100",
                  "channels=1"),
            pactl("load-module", "module-remap-source", "source_name=%s" % name,
                  "master=%s_sink.monitor" % name),
        ]
        self.old_default = pactl("get-default-source")
        pactl("set-default-source", name)
        harness.wait_for(lambda: pactl("get-default-source") == name, 10)
        wave = array.array("h", [int(MIC_AMPLITUDE * math.sin(2 * math.pi * MIC_TONE * n / 44100))
                                 for n in range(44100)]).tobytes()
        self.player = harness.LoopedPlayback(
            ["-d", name + "_sink", "--rate=44100", "--channels=1", "--latency-msec=20"], wave)

    def close(self):
        self.player.stop()
        pactl("set-default-source", self.old_default, check=False)
        for index in reversed(self.modules):
            pactl("unload-module", index, check=False)


def program_with_tone_clip(folder):
    """A copy of the program whose TONE_CELL plays a steady CLIP_TONE."""
    copy = harness.copy_program(os.path.join(folder, "program"))
    shutil.copy(os.path.join(HERE, "..", "..", "bench", "soak", "tones",
                             "tone-%d.mp3" % CLIP_TONE), os.path.join(copy, TONE_CLIP))
    return copy


def write_settings(config, text):
    os.makedirs(os.path.join(config, "ravelko"), exist_ok=True)
    with open(os.path.join(config, "ravelko", "settings.ini"), "w", encoding="utf-8") as f:
        f.write(text)


def read_settings(config):
    try:
        with open(os.path.join(config, "ravelko", "settings.ini"), encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def levels(samples, frequency):
    """The tone's amplitude per 10 ms step."""
    return [step[0] for step in soak.tone_levels(list(samples), [frequency])]


def loudest(samples, frequency):
    return max(levels(samples, frequency), default=0.0)


def visible_windows(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ""],
                         capture_output=True, text=True).stdout.split()
    return len(out)


class ChatTestCase:
    """Mix-in: a scratch folder, the fake microphone, programs started on
    the test's own config folder, and clean-up of everything."""

    # What the class's own sound server replaces in the environment.
    SERVER_VARIABLES = ("PULSE_SERVER", "RAVELKO_TEST_SINK")

    @classmethod
    def setUpClass(cls):
        cls.program_folder = tempfile.TemporaryDirectory()
        cls.program_dir = program_with_tone_clip(cls.program_folder.name)
        cls.own_server = None
        if SERVER == "pulseaudio":
            # These tests load and unload sinks, sources and loopbacks in
            # quick turns. On a daemon of their own, a daemon that aborts
            # under that costs this class its try (and the summary names it),
            # not every sound test after it on the session's server.
            cls.own_server = PrivateServer(os.path.join(cls.program_folder.name, "server"))
            cls.own_server.start()
            cls.saved_environment = {name: os.environ.get(name) for name in cls.SERVER_VARIABLES}
            os.environ["PULSE_SERVER"] = cls.own_server.address
            os.environ["RAVELKO_TEST_SINK"] = PRIVATE_SINK

    @classmethod
    def tearDownClass(cls):
        if cls.own_server is not None:
            for name, value in cls.saved_environment.items():
                if value is None:
                    os.environ.pop(name, None)
                else:
                    os.environ[name] = value
            cls.own_server.close()
        cls.program_folder.cleanup()

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.config = os.path.join(self.scratch.name, "config")
        os.makedirs(self.config)
        self.programs = []
        self.microphone = FakeMicrophone()

    def tearDown(self):
        for program in self.programs:
            program.close()
        self.microphone.close()
        for index, _, _ in chat_modules():
            pactl("unload-module", index, check=False)
        self.scratch.cleanup()

    def start(self, env=None):
        env = dict(env or os.environ, XDG_CONFIG_HOME=self.config)
        program = harness.RunningProgram(self.program_dir, env=env)
        self.programs.append(program)
        self.assertTrue(program.find_window(), "the window did not appear")
        return program

    def wait_for_chat(self, env=None):
        self.assertTrue(harness.wait_for(lambda: one_full_set(chat_modules(env)), 15),
                        "the chat microphone's modules did not appear: %s" % chat_modules(env))
        time.sleep(0.5)  # the program learns of the loaded set a moment later

    def click(self, program, cell):
        program.click(*cell_centre(*cell))

    def open_menu(self, program, x, y):
        before = visible_windows(program.process.pid)
        program.click(x, y, button=3)
        return harness.wait_for(lambda: visible_windows(program.process.pid) > before, 3)

    def exit_with_escape(self, program):
        program.press_keys("Escape")
        self.assertEqual(program.wait(10), 0, "Esc did not end the program with status 0")
