"""Drives the playlist panel of a running program as a host does: 添加 through
the real open-file dialog, double-clicks on the first item heard at the
sink, 删除."""

import os
import subprocess
import time

import harness

LIST_BOX = (544, 200)
FIRST_ITEM = (LIST_BOX[0] + 40, LIST_BOX[1] + 12)
ADD = (560 + 28, 512 + 12)  # 添加
DELETE = (688 + 28, 512 + 12)  # 删除
HEADER = "[音乐]\r\n".encode("gb18030")


def entry(name, path):
    """An entry line of music.ini as the program writes it."""
    return (name + "=" + path + "\r\n").encode("gb18030")


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def click(program, point, repeat=1):
    """Raises the program's window (another may lie over it) and clicks."""
    harness.run("xdotool", "windowactivate", "--sync", program.window, check=False)
    cx, cy, _, _ = program.client_geometry()
    harness.move_pointer(cx + point[0], cy + point[1])
    harness.run("xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1")


def dialog_window(program):
    out = subprocess.run(
        ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(program.process.pid),
         "--name", "."], capture_output=True, text=True).stdout.split()
    others = [w for w in out if w != program.window]
    return others[0] if others else None


def add_through_dialog(program, path):
    """Clicks 添加, types the path into the dialog's file name and confirms.
    True when the dialog appeared and closed."""
    click(program, ADD)
    dialog = harness.wait_for(lambda: dialog_window(program), 10)
    if not dialog:
        return False
    harness.run("xdotool", "windowactivate", "--sync", dialog, check=False)
    harness.run("xdotool", "key", "--clearmodifiers", "ctrl+a")
    harness.run("xdotool", "type", "--delay", "15", path)
    # The first Return may only take the completer's suggestion.
    for _ in range(3):
        harness.run("xdotool", "key", "--clearmodifiers", "Return")
        if harness.wait_for(lambda: not dialog_window(program), 1.5):
            return True
    return False


def delete_first(program):
    click(program, FIRST_ITEM)
    click(program, DELETE)


def heard_on_double_click(program, clip_path):
    """How well what sounds after a double-click on the first item matches
    the clip's first second (0 to 1)."""
    recorder = harness.Recorder()
    click(program, FIRST_ITEM, repeat=2)
    time.sleep(1.5)
    heard = recorder.stop()
    return harness.envelope_match(heard, harness.decode(clip_path)[: harness.RATE])


def program_env(scratch):
    """An environment whose music.ini lies in scratch; and that file's path."""
    config = os.path.join(scratch, "config")
    return (dict(os.environ, XDG_CONFIG_HOME=config),
            os.path.join(config, "ravelko", "music.ini"))
