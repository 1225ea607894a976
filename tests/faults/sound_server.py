"""A PulseAudio daemon of a test's own, which the test may kill, stall and
start again without touching the test session's daemon, and a recorder of
its null sink. The daemon is started as tools/test-session.sh starts the
session's (tools/pulse-daemon.sh), with a socket and folders of its own."""

import array
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

SINK = "fault_sink"


class PrivateServer:
    """A daemon whose socket sits at <folder>/pulse/native. start() may be
    called again after kill(), on the same socket path."""

    def __init__(self, folder, daemon_args=()):
        self.folder = folder
        self.daemon_args = list(daemon_args)
        self.socket = os.path.join(folder, "pulse", "native")
        self.process = None
        self.log = None

    @property
    def address(self):
        return "unix:" + self.socket

    def client_env(self, base=None):
        """An environment whose clients talk to this daemon only."""
        return dict(base or os.environ, PULSE_SERVER=self.address)

    def start(self, timeout=10.0):
        os.makedirs(self.folder, exist_ok=True)
        self.log = open(os.path.join(self.folder, "pulse.log"), "ab")
        self.process = subprocess.Popen(
            [os.environ["RAVELKO_PULSE_DAEMON"], self.folder, SINK, *self.daemon_args],
            stdout=self.log, stderr=self.log)
        if not harness.wait_for(self.answers, timeout):
            raise RuntimeError("the private sound server did not start")

    def answers(self):
        if self.process is None or self.process.poll() is not None:
            return False
        return subprocess.run(["pactl", "info"], env=self.client_env(),
                              capture_output=True, timeout=5).returncode == 0

    def kill(self):
        self.process.kill()
        self.process.wait()
        self.log.close()

    def stall(self):
        self.process.send_signal(signal.SIGSTOP)

    def resume(self):
        self.process.send_signal(signal.SIGCONT)

    def inputs_of(self, application):
        """The playback streams the named application holds on this server,
        one `pactl list sink-inputs` block each (None when the server does
        not answer)."""
        result = subprocess.run(["pactl", "list", "sink-inputs"], env=self.client_env(),
                                capture_output=True, text=True, timeout=5)
        if result.returncode != 0:
            return None
        return [block for block in result.stdout.split("\n\n")
                if 'application.name = "%s"' % application in block]

    def streams_of(self, application):
        """How many playback streams the named application holds on this
        server (None when the server does not answer)."""
        inputs = self.inputs_of(application)
        return None if inputs is None else len(inputs)

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.resume()
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.log.close()


class SinkRecording:
    """Records a null sink's monitor as signed 16-bit mono, continuously (a
    faint hum keeps an otherwise idle sink running; far below any threshold
    used here). env chooses the server; rate the recording's rate."""

    def __init__(self, env=None, monitor=None, rate=harness.RATE, path=None):
        env = env or os.environ
        self.rate = rate
        self.path = path or os.path.join(env.get("RAVELKO_SESSION_DIR", "/tmp"),
                                         "fault-rec-%d-%d.raw" % (os.getpid(), id(self)))
        monitor = monitor or (env.get("RAVELKO_TEST_SINK", "ravelko_sink") + ".monitor")
        self.keep_running = harness.LoopedPlayback(
            ["--rate=%d" % harness.RATE, "--channels=1", "--latency-msec=20"],
            array.array("h", [1, -1] * harness.RATE).tobytes(), env=env,
            stderr=subprocess.DEVNULL)
        self.out = open(self.path, "wb")
        self.process = subprocess.Popen(
            ["parec", "-d", monitor, "--raw", "--format=s16le", "--rate=%d" % rate,
             "--channels=1", "--latency-msec=10"],
            env=env, stdout=self.out, stderr=subprocess.DEVNULL)
        harness.wait_for(lambda: os.path.getsize(self.path) > 0, 10)

    def so_far(self):
        with open(self.path, "rb") as f:
            raw = f.read()
        data = array.array("h")
        data.frombytes(raw[: len(raw) - len(raw) % 2])
        return data

    def wait_until_heard(self, threshold=300, timeout=10.0, after=0):
        """Waits for a sample louder than threshold from sample `after` on."""
        return harness.wait_for(
            lambda: harness.first_sound(self.so_far()[after:], threshold) is not None, timeout)

    def stop(self, tail=2.5):
        # The monitor hands its data over in blocks; let the last one come.
        if self.process.poll() is None:
            time.sleep(tail)
            self.process.terminate()
        self.process.wait()
        self.keep_running.stop()
        self.out.close()
        data = self.so_far()
        os.unlink(self.path)
        return data
