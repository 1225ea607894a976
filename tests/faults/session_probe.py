"""Run inside tools/test-session.sh by sealed_session_test.py: starts a
second private sound server as the fault tests do, and prints as one JSON
line what the session shows its command."""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sound_server import PrivateServer  # noqa: E402


def answers(env):
    return subprocess.run(["pactl", "info"], env=env, capture_output=True,
                          timeout=5).returncode == 0


with tempfile.TemporaryDirectory(dir=os.environ["RAVELKO_SESSION_DIR"]) as folder:
    server = PrivateServer(folder)
    second, log = True, ""
    try:
        server.start()
    except RuntimeError:
        second = False
        with open(os.path.join(folder, "pulse.log"), errors="replace") as f:
            log = f.read()
    try:
        print(json.dumps({
            "session_server_answers": answers(os.environ),
            "second_server_answers": second and answers(server.client_env()),
            "second_server_log": log,
            "env": {name: os.environ.get(name) for name in (
                "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "PULSE_SERVER", "HOME",
                "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR")},
        }))
    finally:
        server.close()
