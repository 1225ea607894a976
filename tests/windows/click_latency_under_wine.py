"""Click to sound of the Windows program under Wine, measured as the Linux
click benchmark (bench/click_latency) measures the Linux program: real XTest
clicks on cell (1, 1), and the moment the first audible sample reaches the
sound server, as the preloaded write shim notes it. Under Wine that server
is reached by Wine's PulseAudio driver, which takes what the program hands
WASAPI; a figure for the record, not a goal (Wine is not Windows).

Two differences from the Linux run:
- Wine loads libpulse privately, where the shim's call through to the real
  function cannot find it: libpulse is preloaded after the shim.
- Wine's driver feeds each stream on its own clock whether or not the
  program has new data, so the clip that was sounding is still fed after a
  click; a click's sound is the first audible sample of a stream started
  (uncorked) after it.

Run inside tools/test-session.sh, from the source tree:

    tools/test-session.sh -- python3 tests/windows/click_latency_under_wine.py \\
        build-windows/bin/ravelko.exe [clicks]

It builds the shim from bench/click_latency/write_shim.cpp with the host's
g++ (needs libpulse-dev) into the session's scratch folder.
"""

import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path[:0] = [HERE, os.path.join(ROOT, "tests", "e2e"), os.path.join(ROOT, "bench", "click_latency")]
os.environ.setdefault("RAVELKO_PROGRAM", os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "")

import click_latency  # noqa: E402
import wine_program  # noqa: E402

SPACING = click_latency.SPACING
LIBPULSE = "libpulse.so.0"


def build_shim():
    shim = os.path.join(os.environ["RAVELKO_SESSION_DIR"], "click_latency_shim.so")
    subprocess.run(["g++", "-std=c++20", "-O2", "-shared", "-fPIC", "-o", shim,
                    os.path.join(ROOT, "bench", "click_latency", "write_shim.cpp"), "-ldl"],
                   check=True)
    return shim


def started_after(evts, since):
    """The first audible sample of a stream uncorked at or after since: the
    later of its uncork and its first audible write since then."""
    uncorked = {}
    audible = {}
    for kind, at, stream, value in evts:
        if at < since:
            continue
        if kind == "c" and value == 0 and stream not in uncorked:
            uncorked[stream] = at
        if kind == "w" and value == 1 and stream not in audible:
            audible[stream] = at
        if stream in uncorked and stream in audible:
            return max(uncorked[stream], audible[stream])
    return None


def measure(program_path, shim, clicks):
    """Latencies (ms) of the first click after start and of the clicks after it."""
    prefix = wine_program.WinePrefix()
    try:
        log = click_latency.new_log()
        program = wine_program.WineProgram(
            prefix, prefix.program_copy(os.path.dirname(program_path)),
            env={"LD_PRELOAD": shim + ":" + LIBPULSE, "RAVELKO_SHIM_LOG": log})
        try:
            if not program.find_window():
                raise RuntimeError("the window did not appear:\n" + program.output())
            xtest = click_latency.XTest()
            point = click_latency.screen_point(program)
            times = []
            for _ in range(clicks + 1):
                times.append(xtest.click(*point))
                time.sleep(SPACING)
            time.sleep(0.5)
        finally:
            program.close()
        evts = click_latency.events(log)
        os.unlink(log)
    finally:
        prefix.close()
    heard = [started_after(evts, at) for at in times]
    latencies = [(h - at) / 1e6 for h, at in zip(heard, times) if h is not None]
    first = latencies.pop(0) if heard[0] is not None else None
    return first, latencies


def main():
    program = os.path.abspath(sys.argv[1])
    clicks = int(sys.argv[2]) if len(sys.argv) > 2 else 49
    first, latencies = measure(program, build_shim(), clicks)
    print("wine_clicks_measured %d of %d" % (len(latencies), clicks))
    if latencies:
        print("wine_click_to_sound_median_ms %.3f" % statistics.median(latencies))
        print("wine_click_to_sound_p90_ms %.3f" % statistics.quantiles(latencies, n=10)[-1])
        print("wine_click_to_sound_max_ms %.3f" % max(latencies))
    if first is not None:
        print("wine_first_click_to_sound_ms %.3f" % first)


if __name__ == "__main__":
    main()
