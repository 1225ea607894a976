"""Clips cut and mixed from recordings (see sources.py for where each comes from).

Each function returns mono 44.1 kHz floats; make_clips.finish() then trims,
normalises and limits them like the synthesised clips. Recordings are read
with ffmpeg (decoded, downmixed, resampled) and optionally reshaped with sox.
"""
import os
import random
import subprocess
import tempfile

import dsp
import sources
from dsp import SR

ROOT = None  # the folder fetch_sources.py filled; set by make_clips.main()
_TMP = None


def _tmp(name):
    global _TMP
    if _TMP is None:
        _TMP = tempfile.mkdtemp(prefix="recordings_")
    return os.path.join(_TMP, name)


def cleanup():
    if _TMP is not None:
        subprocess.run(["rm", "-rf", _TMP], check=False)


def rec(key, start=0.0, dur=None, sox=""):
    """The recording SOURCES[key] from `start` seconds, `dur` long, through sox effects."""
    a = _tmp("in.wav")
    b = _tmp("fx.wav")
    cmd = ["ffmpeg", "-v", "error", "-y", "-i", sources.path(ROOT, key), "-ss", "%.3f" % start]
    if dur is not None:
        cmd += ["-t", "%.3f" % dur]
    subprocess.run(cmd + ["-ac", "1", "-ar", str(SR), "-c:a", "pcm_s16le", a], check=True)
    if sox:
        subprocess.run(["sox", "-R", a, b] + sox.split(), check=True)
        a = b
    x, sr = dsp.read_wav(a)
    assert sr == SR
    return x


def _lay(parts, length=0.0):
    """Mix [(signal, at_seconds, gain)] into one signal."""
    out = dsp.zeros(length)
    for x, at, gain in parts:
        dsp.mix(out, x, at, gain)
    return out


def _level(x, target=0.5):
    return dsp.normalize(x, target)


# ---- single recordings, cut ----------------------------------------------

def cut(key, start=0.0, dur=None):
    """A generator for the recording SOURCES[key], from `start`, `dur` long."""
    return lambda: rec(key, start, dur)


def cheer_applause():
    """Cheering crowd with a clapping bed made of one recorded hand clap."""
    return _lay([(_level(rec("cheer")), 0.0, 1.0), (_level(_clappers(18, 3.6, 11)), 0.15, 0.45)])


# ---- recordings combined -------------------------------------------------

def cough():
    c = rec("cough_male")
    return _lay([(c, 0.0, 1.0), (rec("cough_male", sox="pitch -60"), 0.95, 0.8)])


def moan():
    return _lay([(rec("female_die3", sox="pitch -150 tempo 0.8"), 0.0, 0.8),
                 (rec("female_die1", sox="tempo 0.7"), 1.0, 1.0)])


def barking():
    """A dog barking three times: two recorded single barks, the last a little lower."""
    return _lay([(rec("dog1"), 0.0, 1.0), (rec("dog2"), 0.3, 0.9), (rec("dog1", sox="pitch -80"), 0.68, 1.0)])


def crowd_laugh():
    """A room laughing: several recorded laughers at staggered times over party murmur."""
    laughs = [("laugh_male2", 0.0, 1.0, ""), ("laugh_female", 0.25, 0.8, ""), ("laugh_male1", 0.4, 0.8, ""),
              ("dwarf_laugh", 0.6, 0.7, ""), ("laugh_male3", 0.9, 0.7, ""),
              ("laugh_female", 1.5, 0.6, "pitch 200"), ("laugh_male1", 1.8, 0.6, "pitch -200")]
    parts = [(_level(rec(k, sox=fx)), at, g) for k, at, g, fx in laughs]
    parts.append((_level(rec("party")), 0.0, 0.35))
    return _lay(parts)


def _clappers(n_people, dur, seed, rate=3.6):
    """n people clapping, each with the recorded hand clap at its own pitch and rhythm."""
    rng = random.Random(seed)
    claps = [rec("hand_clap", sox="pitch %d" % c) for c in (-300, -150, 0, 150, 300)]
    out = dsp.zeros(dur + 0.2)
    for _ in range(n_people):
        clap = claps[rng.randrange(len(claps))]
        period = 1.0 / (rate * rng.uniform(0.85, 1.2))
        gain = rng.uniform(0.4, 1.0)
        t = rng.uniform(0.0, 0.25)
        while t < dur:
            dsp.mix(out, clap, t + rng.gauss(0, 0.008), gain * rng.uniform(0.8, 1.0))
            t += period
    return out


def light_applause():
    return _clappers(5, 2.6, 5)


def intense_applause():
    return _lay([(_level(_clappers(30, 3.4, 7, rate=4.5)), 0.0, 1.0), (_level(rec("cheer", 0.3)), 0.1, 0.3)])


def sword_fight():
    """Blades clashing in a brawl: the recorded clash at several pitches, swishes and grunts."""
    rng = random.Random(3)
    clashes = [rec("sword", sox="pitch %d" % c) for c in (-200, 0, 250)]
    swish = rec("swish")
    parts = []
    t = 0.0
    while t < 3.0:
        parts.append((clashes[rng.randrange(3)], t, rng.uniform(0.6, 1.0)))
        parts.append((swish, max(0.0, t - 0.12), 0.3))
        t += rng.uniform(0.22, 0.5)
    parts += [(rec("ugg"), 0.9, 0.35), (rec("human_hit2"), 2.0, 0.35)]
    return _lay(parts)


def fight():
    """Punches, a club blow, cries and grunts."""
    hits = [("fist", 0.0), ("human_hit1", 0.1), ("fist", 0.55), ("club", 0.95), ("ugg", 1.1),
            ("fist", 1.6), ("human_hit3", 1.7), ("fist", 2.05), ("fist", 2.3), ("human_die2", 2.45)]
    return _lay([(rec(k), at, 1.0 if k in ("fist", "club") else 0.7) for k, at in hits])


def machine_gun():
    """A burst of the recorded rifle shot at 11 rounds a second, casings falling after."""
    shot = rec("m16")
    parts = [(shot, 0.09 * i, 1.0 if i % 2 else 0.85) for i in range(22)]
    parts.append((rec("cartridge"), 0.6, 0.5))
    parts.append((rec("cartridge"), 1.5, 0.4))
    return _lay(parts)


def church_bell():
    bell = rec("tower_clock")
    return _lay([(bell, 0.0, 1.0), (bell, 1.5, 0.9)])


def helicopter():
    """The recorded rotor loop repeated, each overlapping the fade at the end of the one
    before, getting louder as it approaches."""
    loop = rec("helicopter")
    step = len(loop) / SR - 0.15
    out = _lay([(loop, i * step, 1.0) for i in range(4)])[:int(3.2 * SR)]
    n = len(out)
    return [v * (0.55 + 0.45 * min(1.0, i / (0.6 * n))) for i, v in enumerate(out)]


def counting():
    """One to ten, read by one voice, a little faster (sox tempo keeps the pitch) to fit the 3.5 s."""
    parts = []
    t = 0.0
    for w in sources.NUMBERS:
        x = _trim(rec("count_" + w, sox="tempo 1.35"))
        parts.append((x, t, 1.0))
        t += len(x) / SR + 0.03
    return _lay(parts)


def ghost(male):
    if male:
        return _lay([(rec("wail_long", sox="pitch -400 reverb 60"), 0.0, 1.0),
                     (rec("wail", sox="pitch -600 reverb 60"), 1.4, 0.7)])
    return _lay([(rec("wail", sox="pitch 300 reverb 60"), 0.0, 1.0),
                 (rec("wail_small", sox="pitch 400 reverb 60"), 1.0, 0.8),
                 (rec("wail_long", sox="pitch 200 reverb 60", start=0.4), 1.6, 0.7)])


def _trim(x, rel=0.05):
    p = dsp.peak(x)
    idx = [i for i, v in enumerate(x) if abs(v) > rel * p]
    if not idx:
        return x
    return x[max(0, idx[0] - int(0.01 * SR)):idx[-1] + int(0.03 * SR)]
