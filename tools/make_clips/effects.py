"""Generators for the synthesised effect clips.

Every generator takes no argument, seeds its own random.Random, and returns a
mono list of floats at dsp.SR. Post effects (reverb, echo, EQ) are applied
afterwards by sox, see the CLIPS table in make_clips.py.
"""
import math
import random

from dsp import (SR, TWO_PI, biquad, soft, env_exp, fade, lerp_vowel, mix,
                 modal, mul, noise, osc, piecewise, read_at, voice, vowel, zeros)


# ---- weapons -------------------------------------------------------------

def gun_load():
    rng = random.Random(104)
    out = zeros(1.2)

    def click(at, f1, f2, amp, slide=0.0):
        n = int(0.12 * SR)
        c = mul(biquad(noise(n, rng), "hp", 2000, 0.7), env_exp(n, 0.006))
        ring = modal(0.12, [(f1, 0.4, 0.02), (f2, 0.3, 0.015), (f1 * 2.71, 0.2, 0.01)])
        mix(out, c, at, amp)
        mix(out, ring, at, amp)
        if slide:
            m = int(slide * SR)
            s = biquad(noise(m, rng), "bp", 3500, 2.0)
            s = mul(s, [math.sin(math.pi * i / m) for i in range(m)])
            mix(out, s, at - slide, 0.25 * amp)

    # magazine seated, slide pulled back, slide released forward
    click(0.0, 1900, 3100, 0.7)
    click(0.45, 2600, 4300, 0.9, slide=0.09)
    click(0.72, 3100, 5200, 1.0, slide=0.05)
    return out


# ---- percussion -----------------------------------------------------------

def _drum_hit(rng, f0=110.0, tau=0.35, amp=1.0):
    n = int((tau * 4) * SR)
    body = osc(tau * 4, lambda t: f0 * (1 + 0.6 * math.exp(-t / 0.03)))
    body = mul(body, env_exp(n, tau))
    over = osc(tau * 4, lambda t: f0 * 1.59 * (1 + 0.5 * math.exp(-t / 0.03)))
    over = mul(over, env_exp(n, tau / 3))
    skin = biquad(mul(noise(n, rng), env_exp(n, 0.015)), "lp", 2500, 0.7)
    out = [0.0] * n
    mix(out, body, 0, amp)
    mix(out, over, 0, 0.35 * amp)
    mix(out, skin, 0, 0.5 * amp)
    return out


def heartbeat():
    rng = random.Random(204)
    out = zeros(0.1)
    beat = 60.0 / 72
    for k in range(4):
        t = k * beat
        for off, f, a in ((0.0, 55.0, 1.0), (0.19, 65.0, 0.75)):
            n = int(0.35 * SR)
            b = osc(0.35, lambda tt, f=f: f * (1 + 0.5 * math.exp(-tt / 0.02)))
            e = [math.sin(math.pi * min(1.0, i / (0.012 * SR)) / 2) * math.exp(-i / (0.06 * SR))
                 for i in range(n)]
            thud = mul(b, e)
            thud = mix(thud, biquad(mul(noise(n, rng), env_exp(n, 0.02)), "lp", 180, 0.7), 0, 0.5)
            mix(out, thud, t + off, a)
    return out


# ---- machines ------------------------------------------------------------

def glass_break():
    rng = random.Random(302)
    out = zeros(2.2)
    n = len(out)
    # impact
    mix(out, _drum_hit(rng, 70.0, 0.06, 0.6), 0)
    crash = biquad(mul(noise(n, rng), env_exp(n, 0.12)), "hp", 2500, 0.7)
    mix(out, crash, 0, 0.9)
    # shards: many short high rings, dense at first then sparse
    t = 0.0
    while t < 1.9:
        f = 2500 + 7000 * rng.random()
        ps = [(f, 1.0, 0.02 + 0.05 * rng.random()), (f * 1.73, 0.5, 0.02), (f * 2.41, 0.3, 0.01)]
        a = 0.5 * math.exp(-t / 0.6) + 0.08
        mix(out, modal(0.3, ps, strike_noise=0.4, rng=rng, noise_tau=0.001), t, a * rng.random())
        t += 0.004 + 0.05 * rng.random() * (t + 0.05)
    return out


def whip_cracks():
    """Two whip cracks: a short rising swish into a sharp crack."""
    rng = random.Random(303)
    out = zeros(0.1)
    for at in (0.0, 1.35):
        m = int(0.04 * SR)
        sw = biquad(noise(m, rng), "bp", 2500, 1.0)
        sw = mul(sw, [0.5 + 0.5 * (i / m) ** 2 for i in range(m)])
        mix(out, sw, at, 1.0)
        c = int(0.2 * SR)
        crack = biquad(mul(noise(c, rng), env_exp(c, 0.008)), "hp", 1200, 0.7)
        mix(out, crack, at + 0.04, 1.6)
    return out


def scratch():
    """Record scratch: a sung 'aah' chord read back and forth at varying speed."""
    src_dur = 2.5
    base = voice(src_dur, lambda t: 180.0, lambda t: vowel("a"), lambda t: 1.0,
                 lambda t: 0.05, seed=5)
    stab = osc(src_dur, 90.0, "saw", 0.3)
    src = [a + b for a, b in zip(base, biquad(stab, "lp", 1200, 0.7))]
    center = 1.2 * SR
    out = []
    pos = center
    # gestures: (duration, speed curve) speed in units of normal playback
    gestures = [(0.18, 1), (0.18, -1), (0.12, 1.5), (0.12, -1.5), (0.09, 2), (0.09, -2),
                (0.25, 1), (0.25, -1), (0.1, 2.2), (0.1, -2.2), (0.1, 2.2), (0.1, -2.2),
                (0.3, 1.2), (0.3, -1.2)]
    for d, s in gestures:
        m = int(d * SR)
        for i in range(m):
            u = i / m
            v = s * math.sin(math.pi * u) * 1.6
            pos += v
            out.append(read_at(src, pos) * min(1.0, abs(v) * 1.5))
    return biquad(out, "hp", 120, 0.7)


# ---- music ---------------------------------------------------------------

def _note(f, dur, kind="brass", amp=1.0):
    n = int(dur * SR)
    if kind == "brass":
        s = osc(dur, lambda t: f * (1 + 0.003 * math.sin(TWO_PI * 5 * t)), "saw")
        s = [v * amp for v in s]
        # brightening envelope through a swept lowpass (done blockwise)
        out = []
        y = 0.0
        for i, v in enumerate(s):
            t = i / SR
            fc = 600 + 3500 * min(1.0, t / 0.04) * math.exp(-t / 0.6)
            a = math.exp(-TWO_PI * fc / SR)
            y = (1 - a) * v + a * y
            out.append(y)
        e = [min(1.0, i / (0.015 * SR)) * (0.75 + 0.25 * math.exp(-i / (0.1 * SR))) for i in range(n)]
        return fade(mul(out, e), 0, 0.06)
    if kind == "bell":
        return modal(dur, [(f, amp, 0.6), (f * 2, amp * 0.4, 0.3), (f * 3.01, amp * 0.25, 0.2),
                           (f * 4.2, amp * 0.15, 0.1)])
    raise ValueError(kind)


def news_jingle():
    """Original bright brass-and-timpani fanfare in the style of an evening news opener."""
    rng = random.Random(401)
    out = zeros(0.1)
    mid = lambda m: 440.0 * 2 ** ((m - 69) / 12)
    # timpani roll under the opening
    t = 0.0
    while t < 0.5:
        mix(out, _drum_hit(rng, 98.0, 0.25, 0.25 + t), t)
        t += 0.05
    # motif: C major rising stabs then a held chord (original)
    motif = [(0.0, [60, 64, 67], 0.22), (0.25, [60, 64, 67], 0.12), (0.4, [62, 67, 71], 0.22),
             (0.65, [64, 67, 72], 0.5), (1.2, [65, 69, 72], 0.25), (1.45, [67, 71, 74], 0.25),
             (1.7, [60, 64, 67, 72, 76], 1.6)]
    for at, chord, d in motif:
        for m in chord:
            mix(out, _note(mid(m), d + 0.1, "brass", 0.3), at)
        mix(out, _note(mid(chord[-1] + 12), d + 0.3, "bell", 0.25), at)
    mix(out, _drum_hit(rng, 90.0, 0.5, 1.2), 1.7)
    for k in range(10):
        mix(out, _drum_hit(rng, 92.0, 0.2, 0.25), 2.3 + k * 0.06)
    mix(out, _drum_hit(rng, 90.0, 0.5, 1.0), 2.95)
    return out


def dating_sting():
    """Light-up sting: a whoosh, a rising sparkle glissando and a bright 'ding' chord."""
    rng = random.Random(402)
    out = zeros(0.1)
    m = int(0.25 * SR)
    wh = biquad(noise(m, rng), "bp", 3000, 0.8)
    wh = mul(wh, [(i / m) ** 1.5 for i in range(m)])
    mix(out, wh, 0, 0.3)
    mid = lambda k: 440.0 * 2 ** ((k - 69) / 12)
    notes = [72, 76, 79, 84, 88, 91, 96]
    for k, nn in enumerate(notes):
        mix(out, _note(mid(nn), 0.5, "bell", 0.4), 0.03 + 0.045 * k)
    t0 = 0.45
    for nn in (72, 76, 79, 84):
        mix(out, _note(mid(nn), 1.5, "bell", 0.5), t0)
        pad = osc(1.6, mid(nn), "tri", 0.15)
        mix(out, fade(pad, 0.01, 0.8), t0)
    # sparkles
    for k in range(25):
        f = 3000 + 5000 * rng.random()
        mix(out, modal(0.2, [(f, 0.15, 0.04)]), t0 + 1.2 * rng.random())
    return out


def horror_flute():
    """Breathy flute wandering through an eerie minor-second/tritone line."""
    rng = random.Random(403)
    mid = lambda k: 440.0 * 2 ** ((k - 69) / 12)
    line = [(0.0, 76, 0.7), (0.7, 77, 0.6), (1.3, 76, 0.4), (1.7, 70, 0.9), (2.6, 71, 1.0)]
    out = zeros(0.1)
    for at, k, d in line:
        f = mid(k)
        bend = 0.03 if k == 71 else 0.0
        fr = lambda t, f=f, b=bend, d=d: f * (1 + 0.008 * math.sin(TWO_PI * 5.5 * t) - b * max(0, t - d * 0.5))
        tone = osc(d + 0.15, fr, "sine")
        h2 = osc(d + 0.15, lambda t, fr=fr: 2 * fr(t), "sine", 0.12)
        n = len(tone)
        br = soft(noise(n, rng), "bp", f, 4.0)
        e = [min(1.0, i / (0.06 * SR)) * min(1.0, (n - i) / (0.12 * SR)) for i in range(n)]
        s = [(a + b + 1.5 * c) * ee for a, b, c, ee in zip(tone, h2, br, e)]
        mix(out, s, at)
    return out


# ---- human sounds from the formant voice ---------------------------------

def _smack(rng, amp=1.0):
    m = int(0.04 * SR)
    c = biquad(mul(noise(m, rng), env_exp(m, 0.003)), "bp", 1500, 1.2)
    pop = osc(0.04, lambda t: 400 * (1 + 2 * math.exp(-t / 0.004)), "sine")
    pop = mul(pop, env_exp(m, 0.006))
    return [amp * (a + 0.7 * b) for a, b in zip(c, pop)]


def kiss_quick():
    # one short, careless "mwah"
    rng = random.Random(95)
    out = zeros(0.1)
    mm = voice(0.12, lambda t: 140, lambda t: vowel("m"), piecewise([(0, 0.5), (0.12, 0.3)]),
               lambda t: 0.1, seed=96)
    mix(out, mm, 0, 0.3)
    mix(out, _smack(rng), 0.11)
    mix(out, voice(0.15, lambda t: 130, lambda t: vowel("a"), piecewise([(0, 0.6), (0.15, 0)]),
                   lambda t: 0.3, seed=97), 0.13, 0.3)
    return out


def kiss_female():
    rng = random.Random(98)
    out = zeros(0.1)
    for k, at in enumerate((0.0, 0.55)):
        mix(out, _smack(rng, 1.0), at)
        mix(out, voice(0.28, piecewise([(0, 300), (0.28, 240)]), lambda t: vowel("a", 1.15),
                       piecewise([(0, 0.7), (0.2, 0.4), (0.28, 0)]), lambda t: 0.35, seed=99 + k), at + 0.02, 0.45)
    mix(out, _smack(rng, 0.8), 1.1)
    mix(out, voice(0.6, piecewise([(0, 280), (0.3, 320), (0.6, 230)]), lambda t: lerp_vowel(vowel("m", 1.15), vowel("a", 1.15), t / 0.3),
                   piecewise([(0, 0.5), (0.3, 0.6), (0.6, 0)]), lambda t: 0.2, seed=120), 1.13, 0.4)
    return out


def yawn():
    d = 2.8
    return voice(d, piecewise([(0, 180), (0.4, 230), (1.6, 180), (d, 110)]),
                 lambda t: lerp_vowel(vowel("a", 1.0), vowel("o", 1.0), (t - 1.2) / 1.2),
                 piecewise([(0, 0.3), (0.3, 0.8), (1.7, 1.0), (d, 0)]),
                 piecewise([(0, 0.5), (1.0, 0.35), (d, 0.7)]), seed=140, oq=0.7, jitter=0.02)


def crow_caws():
    """Four hoarse caws ("kaaa"), falling at the end, as a carrion crow calls."""
    out = zeros(2.2)
    for i, (at, d, f0) in enumerate(((0.0, 0.34, 560), (0.5, 0.32, 540), (1.0, 0.36, 520), (1.6, 0.42, 480))):
        caw = voice(d, piecewise([(0, f0 * 0.9), (0.06, f0), (d * 0.7, f0 * 0.95), (d, f0 * 0.75)]),
                    lambda t: vowel("a", 1.45), piecewise([(0, 0.0), (0.015, 1.0), (d * 0.6, 0.9), (d, 0.0)]),
                    lambda t: 0.35, seed=170 + i, rough=0.9, jitter=0.06, oq=0.3, bw=(160, 200, 260, 320))
        mix(out, biquad(caw, "hp", 500, 0.7), at, 1.0 - 0.08 * i)
    return out


def burp():
    d = 0.85
    return voice(d, piecewise([(0, 70), (0.2, 90), (d, 60)]),
                 lambda t: lerp_vowel(vowel("uh", 0.9), vowel("o", 0.9), t / d),
                 piecewise([(0, 0.4), (0.03, 1), (0.6, 0.8), (d, 0)]), lambda t: 0.1,
                 seed=160, rough=0.7, jitter=0.08, oq=0.35, bw=(100, 120, 160, 200))


def snore():
    rng = random.Random(170)
    out = zeros(0.1)
    # inhale: rattling soft palate, low buzz ~30 Hz pulses through a nasal-ish filter
    d = 1.7
    s = voice(d, lambda t: 32 + 4 * math.sin(TWO_PI * 1.3 * t), lambda t: vowel("uh", 0.9),
              piecewise([(0, 0.5), (0.3, 1), (1.4, 1), (d, 0)]), piecewise([(0, 0.4), (d, 0.6)]),
              seed=171, rough=0.6, jitter=0.1, oq=0.3, bw=(150, 200, 300, 400))
    mix(out, s, 0, 1.0)
    # exhale: breathy whistle-free puff
    m = int(1.3 * SR)
    ex = soft(noise(m, rng), "bp", 700, 0.8)
    ex = mul(ex, [math.sin(math.pi * i / m) ** 1.5 for i in range(m)])
    mix(out, ex, 1.8, 0.25)
    s2 = voice(0.6, lambda t: 30, lambda t: vowel("uh", 0.9), piecewise([(0, 0.3), (0.2, 0.7), (0.6, 0)]),
               lambda t: 0.5, seed=172, rough=0.6, oq=0.3, bw=(150, 200, 300, 400))
    mix(out, s2, 3.1, 0.6)
    return out


def sneer():
    """Scornful 'tsk' click followed by a nasal 'hmph'."""
    rng = random.Random(320)
    out = zeros(0.1)
    for at in (0.0, 0.16):
        m = int(0.02 * SR)
        c = biquad(mul(noise(m, rng), env_exp(m, 0.002)), "bp", 3000, 1.5)
        mix(out, c, at, 1.0)
    d = 0.45
    h = voice(d, piecewise([(0, 170), (0.1, 150), (d, 110)]), lambda t: vowel("m", 0.95),
              piecewise([(0, 0), (0.03, 1), (0.25, 0.6), (d, 0)]),
              piecewise([(0, 0.9), (0.05, 0.5), (d, 0.8)]), seed=321, rough=0.1)
    mix(out, h, 0.45, 1.2)
    return out
