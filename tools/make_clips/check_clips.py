#!/usr/bin/env python3
"""Check the shipped clips: tools/make_clips/check_clips.py [--sources-only] [DIR]

The clips are the ones the program's cell table (effects/cell_table.cpp) plays;
DIR (default assets/clips) must hold exactly those and nothing else.

Audio, for every clip: it starts with an ID3v2.3 tag whose TIT2 is the file
name without ".mp3", whose TPE1 and TCOP are the clip's "Copyright holder" and
"Licence" cells in SOURCES.md; the first audio frame is MPEG-1 layer III at 44.1 kHz;
mpg123 decodes it without error; decoded (gapless, as libmpg123 does) it starts
on sound within 10 ms, lasts 0.2-4 s, does not clip (peak below -0.2 dBFS: the
-1 dBFS ceiling plus what MP3 encoding overshoots) and its maximum momentary
loudness (K-weighted, loudest 400 ms) is -16 LUFS, or up to 6.5 dB less where
the limiter held a short impulsive clip down. The whole set is under 3 MB.
The full text of every licence SOURCES.md names is in DIR/../licences.
Needs mpg123.

Sources (alone with --sources-only): SOURCES.md in DIR has one table row per
clip, naming its source and licence, with a version for every Debian package
it names.

Prints a line per clip; exits 1 on any failure.
"""
import atexit
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dsp  # noqa: E402
import licence_texts  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CELL_TABLE = os.path.join(HERE, "..", "..", "effects", "cell_table.cpp")
WINDOW_DESCRIPTION = os.path.join(HERE, "..", "..", "ui", "window_description.cpp")
MAX_SET_BYTES = 3 * 1000 * 1000
TARGET_LUFS = -16.0
GRID_SIZE = 7


def clip_cells():
    """(row, column, file name without .mp3) of every cell that plays a clip, in grid order.

    The window's description places each button on the grid; the cell table
    says which clip a button plays."""
    with open(CELL_TABLE, encoding="utf-8") as f:
        clips = dict(re.findall(r'\{"([^"]+)",\s*Clip,\s*"/([^"]+)\.mp3"\}', f.read()))
    with open(WINDOW_DESCRIPTION, encoding="utf-8") as f:
        text = f.read()
    grid = text[text.index("kFirstPage[kGridSize][kGridSize]"):]
    grid = grid[:grid.index("};")]
    names = re.findall(r'\{"([^"]+)",\s*"[^"]*"\}', grid)
    assert len(names) == GRID_SIZE * GRID_SIZE, "window description: %d first-page buttons" % len(names)
    return [(i // GRID_SIZE + 1, i % GRID_SIZE + 1, clips[name])
            for i, name in enumerate(names) if name in clips]


def clip_names():
    return [name for _r, _c, name in clip_cells()]


def id3_frames(data):
    """({frame id: text} of the ID3v2.3 tag's UTF-16 text frames, bytes the tag takes)."""
    assert data[:5] == b"ID3\x03\x00", "no ID3v2.3 header"
    size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
    pos = 10
    frames = {}
    while pos < 10 + size and data[pos] != 0:
        fid = data[pos:pos + 4].decode("ascii")
        n = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        body = data[pos + 10:pos + 10 + n]
        if fid.startswith("T"):
            assert body[0] == 1, "%s is not UTF-16" % fid
            frames[fid] = body[1:].decode("utf-16").rstrip("\x00")
        pos += 10 + n
    return frames, 10 + size


def max_momentary_lufs(x, sr):
    kx = dsp.k_weight(x)
    w = min(int(0.4 * sr), len(kx))
    best = max(sum(v * v for v in kx[i:i + w]) / w for i in range(0, max(1, len(kx) - w + 1), int(0.05 * sr)))
    return 10 * math.log10(best) - 0.691


def check_audio(path, name, tmp, row=None):
    """Returns the clip's length in bytes; raises AssertionError on a fault.
    With its SOURCES.md row, the tag must name the row's authors and licences."""
    with open(path, "rb") as f:
        data = f.read()
    frames, off = id3_frames(data)
    assert frames.get("TIT2") == name, "title %r" % frames.get("TIT2")
    if row is not None:
        assert frames.get("TPE1") == row["Copyright holder"], "artist %r, not the table's %r" % (
            frames.get("TPE1"), row["Copyright holder"])
        assert frames.get("TCOP") == row["Licence"], "licence tag %r, not the table's %r" % (
            frames.get("TCOP"), row["Licence"])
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
    assert p > 0, "silent"
    first = next(i for i, v in enumerate(x) if abs(v) > 0.05 * p)
    dur = len(x) / sr
    lufs = max_momentary_lufs(x, sr)
    print("%-14s %5.2f s  onset %4.1f ms  peak %6.1f dBFS  loudness %6.1f LUFS  %6d bytes" % (
        name, dur, 1000 * first / sr, 20 * math.log10(p), lufs, len(data)))
    assert first / sr <= 0.010, "starts late"
    assert 0.2 <= dur <= 4.0, "duration"
    assert 20 * math.log10(p) < -0.2, "clips"
    assert TARGET_LUFS - 6.5 <= lufs <= TARGET_LUFS + 0.7, "loudness"
    return len(data)


def sources_rows(d):
    """{file name: {column: text}} from the table in SOURCES.md."""
    with open(os.path.join(d, "SOURCES.md"), encoding="utf-8") as f:
        lines = [ln.strip() for ln in f if ln.strip().startswith("|")]
    header = [c.strip() for c in lines[0].strip("|").split("|")]
    rows = {}
    for ln in lines[2:]:
        cells = [c.strip() for c in ln.strip("|").split("|")]
        row = dict(zip(header, cells))
        assert row["File"] not in rows, "%s listed twice" % row["File"]
        rows[row["File"]] = row
    return rows


def check_source_row(rows, name):
    row = rows.get(name + ".mp3")
    assert row is not None, "not in SOURCES.md"
    for column in ("Source", "Licence", "Copyright holder", "What was done"):
        assert row.get(column), "SOURCES.md: no %s" % column.lower()
    # every Debian package named as `package` carries a version right after it
    for package, version in re.findall(r"`([a-z0-9.+-]+)`\s*(\S*)", row["Source"]):
        assert re.match(r"^[0-9][0-9A-Za-z.+~:-]*:$", version), "SOURCES.md: %s without a version" % package


def check_licence_texts(rows, folder):
    """Every licence the table names has its full text in folder; returns the failures."""
    named = {lic for row in rows.values() for lic in row["Licence"].split("; ")}
    try:
        wanted = licence_texts.needed(named)
    except SystemExit as e:
        return [str(e)]
    return ["no licence text %s in %s" % (f, folder) for f in wanted
            if not os.path.isfile(os.path.join(folder, f))]


def main():
    args = sys.argv[1:]
    sources_only = "--sources-only" in args
    args = [a for a in args if a != "--sources-only"]
    d = args[0] if args else os.path.join(HERE, "..", "..", "assets", "clips")
    names = clip_names()
    assert len(names) == 46, "cell table: %d clips" % len(names)
    tmp = tempfile.mkdtemp(prefix="check_clips_")
    atexit.register(shutil.rmtree, tmp, True)
    bad = 0
    total = 0
    shipped = {f[:-4] for f in os.listdir(d) if f.endswith(".mp3")}
    for extra in sorted(shipped - set(names)):
        bad += 1
        print("FAIL %s.mp3: no cell plays it" % extra)
    try:
        rows = sources_rows(d)
    except (OSError, KeyError, IndexError) as e:
        rows = None
        bad += 1
        print("FAIL SOURCES.md: %s" % e)
    for name in names:
        try:
            if rows is not None:
                check_source_row(rows, name)
            if not sources_only:
                row = rows.get(name + ".mp3") if rows is not None else None
                total += check_audio(os.path.join(d, name + ".mp3"), name, tmp, row)
        except Exception as e:  # report and go on
            bad += 1
            print("FAIL %s: %s" % (name, e))
    if not sources_only and rows is not None:
        for fault in check_licence_texts(rows, os.path.join(d, "..", "licences")):
            bad += 1
            print("FAIL " + fault)
    if not sources_only and total >= MAX_SET_BYTES:
        bad += 1
        print("FAIL the set is %d bytes, not under %d" % (total, MAX_SET_BYTES))
    print("%d clips, %d bytes, %d failed" % (len(names), total, bad))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
