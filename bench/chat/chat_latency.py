"""Latency of the chat microphone, measured on the real program inside a test
session (bench/run-chat-bench.sh runs it on PulseAudio and on PipeWire):

  mic path:  a burst's onset in the host's microphone (a fake one: a null sink
             behind a remap source) to its onset in ravelko_mic
  click:     the start of an xdotool click on a clip cell to the clip's first
             sample in ravelko_mix (and, for comparison, on the speakers)

Onsets come from build/bin/chat_onsets, which timestamps captured samples on
CLOCK_MONOTONIC. Prints medians, minima and maxima in milliseconds."""

import array
import math
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "chat"))
from chat_rig import (TONE_CELL, TONE_CLIP, cell_centre, chat_modules, harness,  # noqa: E402
                      one_full_set, pactl, program_with_tone_clip, write_settings)

ONSETS = os.path.join(os.path.dirname(harness.PROGRAM), "chat_onsets")
THRESHOLD = 3000
BURSTS = 30
CLICKS = 15
CLICK_PERIOD = 2.0  # s: the 1.5 s tone clip, then silence before the next click


def onsets(seconds, *sources):
    """Runs chat_onsets; returns (process, reader) whose result() gives
    {source: [times]} once it ends."""
    process = subprocess.Popen([ONSETS, str(seconds), str(THRESHOLD), *sources],
                               stdout=subprocess.PIPE, text=True)
    assert process.stdout.readline().strip() == "ready"
    time.sleep(0.3)  # the streams are running

    def result():
        found = {source: [] for source in sources}
        for line in process.stdout:
            source, when = line.split()
            found[source].append(float(when))
        process.wait()
        return found
    return result


def paired_delays(starts, arrivals, window=0.5):
    delays = []
    for start in starts:
        later = [a for a in arrivals if start - 0.005 <= a <= start + window]
        if later:
            delays.append((later[0] - start) * 1000)
    return delays


def summary(name, delays, expected):
    if not delays:
        return "%-40s not heard (0 of %d)" % (name, expected)
    return "%-40s median %6.1f ms  min %6.1f  max %6.1f  (%d of %d)" % (
        name, statistics.median(delays), min(delays), max(delays), len(delays), expected)


class Bursts:
    """Silence with a 40 ms 1 kHz burst every 600 ms, into a sink."""

    def __init__(self, sink, count):
        rate = 48000
        burst = [int(12000 * math.sin(2 * math.pi * 1000 * n / rate)) for n in range(rate // 25)]
        period = burst + [0] * (rate * 600 // 1000 - len(burst))
        self.data = array.array("h", period * count + [0] * rate).tobytes()
        self.player = subprocess.Popen(
            ["pacat", "--playback", "-d", sink, "--raw", "--format=s16le", "--rate=%d" % rate,
             "--channels=1", "--latency-msec=10"], stdin=subprocess.PIPE)
        self.thread = threading.Thread(target=self._feed)
        self.thread.start()

    def _feed(self):
        self.player.stdin.write(self.data)
        self.player.stdin.close()

    def wait(self):
        self.thread.join()
        self.player.wait()


def clip_lead_in(program_dir):
    """Seconds of the decoded clip before its first loud sample."""
    samples = harness.decode(os.path.join(program_dir, TONE_CLIP))
    first = harness.first_sound(samples, THRESHOLD) or 0
    return first / harness.RATE


def main():
    server = os.environ.get("RAVELKO_SOUND_SERVER", "pulseaudio")
    with tempfile.TemporaryDirectory() as scratch:
        program_dir = program_with_tone_clip(scratch)
        config = os.path.join(scratch, "config")
        write_settings(config, "[sound]\nchat=true\n")
        mic_modules = [
            pactl("load-module", "module-null-sink", "sink_name=bench_mic_sink", "rate=48000",
                  "channels=1"),
            pactl("load-module", "module-remap-source", "source_name=bench_mic",
                  "master=bench_mic_sink.monitor")]
        pactl("set-default-source", "bench_mic")
        program = harness.RunningProgram(program_dir, env=dict(os.environ, XDG_CONFIG_HOME=config))
        try:
            assert program.find_window(), "the window did not appear"
            assert harness.wait_for(lambda: one_full_set(chat_modules()), 15), "no chat modules"
            time.sleep(1.0)

            result = onsets(BURSTS * 0.6 + 2, "bench_mic", "ravelko_mic")
            Bursts("bench_mic_sink", BURSTS).wait()
            found = result()
            mic = paired_delays(found["bench_mic"], found["ravelko_mic"])

            lead_in = clip_lead_in(program_dir)
            # An idle sink hands its monitor nothing and times it oddly:
            # silence played into the speakers keeps them running.
            with open("/dev/zero", "rb") as zeros:
                keep_running = subprocess.Popen(
                    ["pacat", "--playback", "--raw", "--latency-msec=10"], stdin=zeros)
            result = onsets(CLICKS * CLICK_PERIOD + 2, "ravelko_mix.monitor",
                            os.environ.get("RAVELKO_TEST_SINK", "ravelko_sink") + ".monitor")
            clicks = []
            for _ in range(CLICKS):
                x, y = cell_centre(*TONE_CELL)
                left, top, _, _ = program.client_geometry()
                harness.move_pointer(left + x, top + y)
                # Timed from the start of the xdotool that clicks, so the
                # figure includes that process's start (a few ms when idle).
                clicks.append(time.monotonic())
                harness.run("xdotool", "click", "1")
                time.sleep(CLICK_PERIOD)
            found = result()
            keep_running.terminate()
            keep_running.wait()
            to_mix = [d - lead_in * 1000 for d in paired_delays(clicks, found["ravelko_mix.monitor"])]
            speakers = [d - lead_in * 1000 for d in paired_delays(
                clicks, found[os.environ.get("RAVELKO_TEST_SINK", "ravelko_sink") + ".monitor"])]

            print("server: %s" % pactl("info").split("Server Name: ")[1].split("\n")[0])
            print(summary("mic path: real mic -> ravelko_mic", mic, BURSTS))
            print(summary("click -> first sample in ravelko_mix", to_mix, CLICKS))
            print(summary("click -> first sample on the speakers", speakers, CLICKS))
            program.press_keys("Escape")
            program.wait(10)
        finally:
            program.close()
            for index in reversed(mic_modules):
                pactl("unload-module", index, check=False)
            for index, _, _ in chat_modules():
                pactl("unload-module", index, check=False)
        del server


if __name__ == "__main__":
    main()
