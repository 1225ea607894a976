"""Soak: many rapid clicks on clip cells of the real program, on the test
session's X server and sound server (tools/test-session.sh).

A copy of the program folder gets steady test tones of distinct frequencies
in place of five clips. The sink is recorded throughout; a sliding Goertzel
filter then finds, every 10 ms, which tones sound. Two tones together for
longer than a cut takes is an overlap of two clips. Threads, open file
descriptors and RSS of the process are read from /proc before and after.

  python3 bench/soak/soak.py --program build/bin/ravelko --clicks 10000 [--results FILE]

Exit status 0 when no overlap was heard, the program still runs and answers
Esc, and its threads and descriptors came back to where they were."""

import argparse
import math
import operator
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "faults"))
from sound_server import SinkRecording, harness  # noqa: E402

RATE = 8000  # the recording's rate: ample for tones up to 3.1 kHz
WINDOW = 160  # 20 ms, Hann: tones 400 Hz apart never share a main lobe
HOP = 80  # 10 ms
# Cell (row, column) -> the tone that replaces its clip.
CELLS = {
    (1, 1): ("手枪声音.mp3", 600),
    (2, 2): ("救护车.mp3", 1000),
    (3, 3): ("给枪上膛.mp3", 1500),
    (4, 4): ("鞭打男人.mp3", 2200),
    (5, 5): ("鄙视声音.mp3", 3100),
}
TONE_AMPLITUDE = 16384  # as made by make-tones.sh
OVERLAP_SHARE = 0.6  # both tones at this share of full level: two clips at once
SILENT = 0.1  # a tone below this share of the loudest does not sound
BATCH = 50  # clicks per xdotool call
# The button held 15 ms. Released after 1 ms and followed at once by a move
# to another cell, about one click in a hundred is taken by Qt as a drag off
# the button and not as a click (measured with strace: 494 plays of 500
# clicks; held 15 ms: 500 of 500).
CLICK = ["mousedown", "1", "sleep", "0.015", "mouseup", "1"]
# Pauses after a click, seconds: mostly faster than a clip can start, some
# long enough for it to be heard before the next click cuts it.
GAPS = [0.0, 0.005, 0.01, 0.02, 0.04, 0.08, 0.15]


def cell_centre(row, column):
    return (8 + 8 + 72 * (column - 1) + 32, 176 + 40 + 40 * (row - 1) + 16)


def figures(pid):
    with open("/proc/%d/status" % pid) as f:
        status = dict(line.split(":", 1) for line in f if ":" in line)
    names = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, task)) as f:
                name = f.read().strip()
        except OSError:
            continue
        names[name] = names.get(name, 0) + 1
    return {
        "names": ", ".join("%s ×%d" % item for item in sorted(names.items())),
        "threads": len(os.listdir("/proc/%d/task" % pid)),
        "fds": len(os.listdir("/proc/%d/fd" % pid)),
        "rss_kib": int(status["VmRSS"].split()[0]),
        "hwm_kib": int(status["VmHWM"].split()[0]),
    }


def tone_levels(samples, frequencies):
    """Per 10 ms step, each tone's amplitude in the 20 ms window there."""
    hann = [0.5 - 0.5 * math.cos(2 * math.pi * n / (WINDOW - 1)) for n in range(WINDOW)]
    gain = 2.0 / sum(hann)
    tables = [([h * math.cos(2 * math.pi * f * n / RATE) for n, h in enumerate(hann)],
               [h * math.sin(2 * math.pi * f * n / RATE) for n, h in enumerate(hann)])
              for f in frequencies]
    steps = []
    for start in range(0, len(samples) - WINDOW + 1, HOP):
        seg = samples[start:start + WINDOW]
        steps.append([gain * math.hypot(sum(map(operator.mul, seg, c)),
                                        sum(map(operator.mul, seg, s))) for c, s in tables])
    return steps


def analyse(steps):
    """Overlaps: steps where the two loudest tones both reach OVERLAP_SHARE of
    a tone's full level. Where one clip cuts off another, the window holds
    part of each, and their shares add up to about one (a Hann window's
    weights sum to one); only two clips sounding together for most of a
    window put both near full level."""
    singles = sorted(max(levels) for levels in steps
                     if sorted(levels)[-2] < SILENT * max(levels) and max(levels) > 1000)
    full = singles[len(singles) // 2] if singles else TONE_AMPLITUDE
    overlaps, worst, sounding, changes, last, events = 0, 0.0, 0, 0, None, []
    for i, levels in enumerate(steps):
        order = sorted(range(len(levels)), key=levels.__getitem__)
        second, first = levels[order[-2]] / full, levels[order[-1]] / full
        worst = max(worst, second)
        if second >= OVERLAP_SHARE:
            overlaps += 1
            events.append((i * HOP / RATE, round(first, 2), round(second, 2)))
        if first >= 0.5:
            sounding += 1
            if second < SILENT and order[-1] != last:
                changes += 1
                last = order[-1]
    return {"overlaps": overlaps, "worst_second_share": worst, "full_level": full,
            "sounding_s": sounding * HOP / RATE, "tone_changes": changes,
            "recorded_s": len(steps) * HOP / RATE, "events": events[:10]}


def click_plan(count, rng):
    cells, previous = list(CELLS), None
    plan = []
    for _ in range(count):
        cell = rng.choice([c for c in cells if c != previous])
        plan.append((cell, rng.choice(GAPS)))
        previous = cell
    return plan


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=harness.PROGRAM)
    parser.add_argument("--clicks", type=int, default=10000)
    parser.add_argument("--settle", type=float, default=5.0,
                        help="seconds from the last click to the figures")
    parser.add_argument("--idle", type=float, default=35.0,
                        help="seconds from the first click to the figures before the soak: "
                        "Qt's pooled threads retire after 30 s idle")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--results")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY") or not os.environ.get("PULSE_SERVER") or not args.program:
        print("skipped 'needs tools/test-session.sh and RAVELKO_PROGRAM'")
        return 0
    harness.PROGRAM = os.path.abspath(args.program)
    rng = random.Random(args.seed)
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        folder = harness.copy_program(os.path.join(scratch, "ravelko"))
        for clip, hz in CELLS.values():
            shutil.copy(os.path.join(HERE, "tones", "tone-%d.mp3" % hz), os.path.join(folder, clip))
        config = os.path.join(scratch, "config")
        os.makedirs(config)
        program = harness.RunningProgram(folder, env=dict(os.environ, XDG_CONFIG_HOME=config))
        try:
            if not program.find_window():
                print("the window did not appear")
                return 1
            pid = program.process.pid
            cx, cy, _, _ = program.client_geometry()
            time.sleep(1.0)
            at_start = figures(pid)
            # One click first: the sound server connection and its event
            # thread are made on the first play and kept from then on.
            program.click(*cell_centre(1, 1))
            time.sleep(args.idle)
            before = figures(pid)

            recording = SinkRecording(rate=RATE)
            plan = click_plan(args.clicks, rng)
            started = time.monotonic()
            slowest = 0.0
            for at in range(0, len(plan), BATCH):
                steps = []
                for (row, column), gap in plan[at:at + BATCH]:
                    x, y = cell_centre(row, column)
                    steps += ["mousemove", str(cx + x), str(cy + y), *CLICK]
                    if gap:
                        steps += ["sleep", str(gap)]
                t = time.monotonic()
                subprocess.run(["xdotool", *steps], check=True, timeout=120)
                slowest = max(slowest, time.monotonic() - t)
                if program.process.poll() is not None:
                    failures.append("the program stopped after %d clicks" % (at + BATCH))
                    break
            clicking_s = time.monotonic() - started
            time.sleep(args.settle)
            alive = program.process.poll() is None
            after = figures(pid) if alive else None
            samples = recording.stop()
            heard = analyse(tone_levels(samples, [hz for _, hz in CELLS.values()]))
            esc_s = None
            if alive:
                t = time.monotonic()
                program.press_keys("Escape")
                status = program.wait(10)
                esc_s = time.monotonic() - t
                if status != 0:
                    failures.append("Esc did not end the program with status 0 (%s)" % status)
            else:
                failures.append("the program stopped")
        finally:
            program.close()

    if heard["overlaps"]:
        failures.append("%d overlaps of two clips heard, first at (s, shares) %s"
                        % (heard["overlaps"], heard["events"]))
    if heard["tone_changes"] == 0:
        failures.append("no clip was heard: the soak drove nothing")
    if after is not None:
        for key in ("threads", "fds"):
            if after[key] > before[key]:
                failures.append("%s grew from %d to %d" % (key, before[key], after[key]))

    lines = [
        "| figure | at start | after 1st click + %.0f s | after %d clicks + %.0f s |"
        % (args.idle, args.clicks, args.settle),
        "|---|---|---|---|",
    ]
    for key, label in (("threads", "threads (/proc/PID/task)"), ("fds", "open fds (/proc/PID/fd)"),
                       ("rss_kib", "VmRSS (KiB)"), ("hwm_kib", "VmHWM (KiB)")):
        lines.append("| %s | %d | %d | %s |" % (label, at_start[key], before[key],
                                                after[key] if after else "-"))
    lines += [
        "",
        "- threads by name: at start: %s; before: %s; after: %s"
        % (at_start["names"], before["names"], after["names"] if after else "-"),
        "- clicks: %d on %d cells, in %.1f s (%.1f ms per click on average; slowest call of "
        "%d clicks: %.2f s)" % (args.clicks, len(CELLS), clicking_s,
                                1000 * clicking_s / max(1, args.clicks), BATCH, slowest),
        "- recorded: %.1f s; a tone sounded in %.1f s of it; %d changes of the sounding tone"
        % (heard["recorded_s"], heard["sounding_s"], heard["tone_changes"]),
        "- overlaps (20 ms windows where the second loudest tone reaches %.0f%% of full level): "
        "%d; the highest share the second loudest tone reached in any window: %.0f%%"
        % (100 * OVERLAP_SHARE, heard["overlaps"], 100 * heard["worst_second_share"]),
        "- Esc after the soak ended the program in %s" % ("%.2f s" % esc_s if esc_s else "-"),
        "- result: %s" % ("; ".join(failures) if failures else "pass"),
    ]
    report = "\n".join(lines)
    print(report)
    if args.results:
        with open(args.results, "w") as f:
            f.write(report + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
