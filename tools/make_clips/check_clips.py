#!/usr/bin/env python3
"""Check the generated clips: tools/make_clips/check_clips.py [DIR]

For every clip of the generator's table: the file exists; it starts with an
ID3v2.3 tag whose TIT2 is the file name without ".mp3"; the first audio frame
is MPEG-1 layer III at 44.1 kHz; mpg123 decodes it without error; decoded
(gapless, as libmpg123 does) it starts on sound within 10 ms and lasts
0.2-4 s. Prints duration, peak and loudest-400-ms RMS per clip; exits 1 on a
failure. Needs mpg123.
"""
import atexit
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dsp  # noqa: E402
from make_clips import CLIPS  # noqa: E402


def id3_title(data):
    assert data[:5] == b"ID3\x03\x00", "no ID3v2.3 header"
    size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
    pos = 10
    title = None
    while pos < 10 + size:
        fid = data[pos:pos + 4]
        n = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        body = data[pos + 10:pos + 10 + n]
        if fid == b"TIT2":
            assert body[0] == 1
            title = body[1:].decode("utf-16").rstrip("\x00")
        pos += 10 + n
    return title, 10 + size


def main():
    d = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "clips")
    tmp = tempfile.mkdtemp(prefix="check_clips_")
    atexit.register(shutil.rmtree, tmp, True)
    bad = 0
    total = 0
    for name, *_ in CLIPS:
        path = os.path.join(d, name + ".mp3")
        try:
            data = open(path, "rb").read()
            total += len(data)
            title, off = id3_title(data)
            assert title == name, "title %r" % title
            h = struct.unpack(">I", data[off:off + 4])[0]
            assert (h >> 21) & 0x7FF == 0x7FF, "no frame sync after tag"
            assert (h >> 19) & 3 == 3, "not MPEG-1"
            assert (h >> 17) & 3 == 1, "not layer III"
            assert (h >> 10) & 3 == 0, "not 44.1 kHz"
            subprocess.run(["mpg123", "-q", "-t", path], check=True)
            wav = os.path.join(tmp, "d.wav")
            subprocess.run(["mpg123", "-q", "-w", wav, path], check=True)
            x, sr = dsp.read_wav(wav)
            assert sr == 44100
            p = dsp.peak(x)
            first = next(i for i, v in enumerate(x) if abs(v) > 0.05 * p)
            dur = len(x) / sr
            w = int(0.4 * sr)
            best = max(sum(v * v for v in x[i:i + w]) / len(x[i:i + w])
                       for i in range(0, max(1, len(x) - w + 1), 2205))
            print("%-14s %5.2f s  onset %4.1f ms  peak %6.1f dBFS  rms400 %6.1f dBFS  %6d bytes" % (
                name, dur, 1000 * first / sr, 20 * math.log10(p), 10 * math.log10(best), len(data)))
            assert first / sr <= 0.010, "starts late"
            assert 0.2 <= dur <= 4.0, "duration"
        except Exception as e:  # report and go on
            bad += 1
            print("FAIL %s: %s" % (name, e))
    print("%d clips, %d bytes, %d failed" % (len(CLIPS), total, bad))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
