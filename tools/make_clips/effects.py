"""Generators for the synthesised effect clips.

Every generator takes no argument, seeds its own random.Random, and returns a
mono list of floats at dsp.SR. Post effects (reverb, echo, EQ) are applied
afterwards by sox, see the CLIPS table in make_clips.py.
"""
import math
import random

from dsp import (SR, TWO_PI, biquad, bandnoise, soft, env_exp, fade, lerp_vowel, mix,
                 modal, mul, noise, normalize, onepole_lp, osc, piecewise,
                 read_at, scale, syllable_env, voice, vowel, zeros)


# ---- weapons -------------------------------------------------------------

def _shot(rng, body=0.18, tail=0.6, thump_f=70.0, bright=6000.0):
    n = int((tail + 0.4) * SR)
    crack = mul(noise(n, rng), env_exp(n, 0.004))
    blast = biquad(mul(noise(n, rng), env_exp(n, body / 3)), "lp", bright, 0.7)
    rumble = biquad(mul(noise(n, rng), env_exp(n, tail / 3)), "lp", 500, 0.7)
    thump = osc((tail + 0.4), lambda t: thump_f * (1 + 2 * math.exp(-t / 0.01)))
    thump = mul(thump, env_exp(n, 0.06))
    out = [0.0] * n
    mix(out, crack, 0, 1.0)
    mix(out, blast, 0, 1.6)
    mix(out, rumble, 0, 1.5)
    mix(out, thump, 0, 0.9)
    return out


def pistol():
    rng = random.Random(101)
    return _shot(rng, body=0.15, tail=0.7, thump_f=90.0, bright=7000.0)


def rifle_shots():
    rng = random.Random(102)
    out = zeros(0.1)
    mix(out, _shot(rng, body=0.25, tail=0.9, thump_f=60.0, bright=5000.0), 0.0)
    mix(out, _shot(rng, body=0.25, tail=0.9, thump_f=60.0, bright=5000.0), 0.9, 0.9)
    return out


def machine_gun():
    rng = random.Random(103)
    out = zeros(0.1)
    t = 0.0
    k = 0
    while t < 2.3:
        s = _shot(rng, body=0.05, tail=0.18, thump_f=80.0, bright=6000.0)
        mix(out, s, t, 0.8 + 0.2 * rng.random())
        # ejected casing tinkle now and then
        if k % 3 == 1:
            mix(out, modal(0.15, [(5200 + 800 * rng.random(), 0.05, 0.03),
                                  (8100 + 900 * rng.random(), 0.03, 0.02)]), t + 0.03)
        t += 0.085 + 0.01 * rng.random()
        k += 1
    tail = _shot(rng, body=0.1, tail=0.9, thump_f=70.0)
    mix(out, scale(tail, 0.4), t)
    return out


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


# ---- percussion, bells ---------------------------------------------------

def church_bell():
    rng = random.Random(201)
    f = 196.0
    # hum, prime, tierce (minor third), quint, nominal, upper partials
    parts = [(0.5, 0.5, 3.5), (1.0, 0.6, 2.5), (1.183, 0.5, 2.0), (1.506, 0.3, 1.5),
             (2.0, 0.7, 1.3), (2.514, 0.3, 0.8), (2.662, 0.25, 0.7), (3.011, 0.2, 0.6),
             (4.166, 0.15, 0.4), (5.433, 0.1, 0.3), (6.796, 0.07, 0.2)]
    out = zeros(0.1)
    for k, at in enumerate((0.0, 1.9)):
        ps = [(f * r * (1 + 0.0007 * k), a, tau) for r, a, tau in parts]
        mix(out, modal(3.6 - at + 0.3, ps, strike_noise=0.6, rng=rng, noise_tau=0.003), at)
    return out


def gong():
    rng = random.Random(202)
    # Chinese opera gong: clangy inharmonic partials whose pitch glides down
    base = 230.0
    ratios = [1.0, 1.47, 1.93, 2.41, 2.87, 3.55, 4.1, 4.9, 5.6, 6.7, 7.9]
    ps = []
    for k, r in enumerate(ratios):
        ps.append((base * r * (1 + 0.01 * rng.uniform(-1, 1)), 0.5 / (1 + 0.25 * k),
                   2.8 / (1 + 0.3 * k), -0.04))
    out = modal(3.8, ps, strike_noise=0.8, rng=rng, noise_tau=0.01)
    # shimmering noise band that swells after the strike
    n = len(out)
    sh = bandnoise(n, rng, 1800, 1.5)
    sh = mul(sh, [min(1.0, i / (0.15 * SR)) * math.exp(-i / (1.2 * SR)) for i in range(n)])
    mix(out, sh, 0, 0.25)
    return out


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


def drums():
    rng = random.Random(203)
    out = zeros(0.1)
    # big drum: dong - dong - da-da-dong
    pattern = [(0.0, 1.0), (0.45, 0.8), (0.9, 0.7), (1.125, 0.7), (1.35, 1.0),
               (1.8, 0.8), (2.025, 0.8), (2.25, 1.0)]
    for t, a in pattern:
        mix(out, _drum_hit(rng, 95.0 + 10 * rng.random(), 0.3, a), t)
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

def ambulance():
    # two-tone hi-lo siren, square-ish horn
    hi, lo, per = 960.0, 770.0, 0.5

    def f(t):
        return hi if int(t / per) % 2 == 0 else lo
    tone = osc(3.0, f, "square")
    tone = biquad(tone, "lp", 3500, 0.8)
    tone = biquad(tone, "peak", 1800, 1.0, 6.0)
    return fade(tone, 0.003, 0.05)


def helicopter():
    rng = random.Random(301)
    dur = 3.2
    n = int(dur * SR)
    rate = 12.0
    # blade slap: a short, smooth burst of low-mid noise once per blade pass
    chop = soft(noise(n, rng), "lp", 1400, 0.7)
    chop = biquad(chop, "peak", 350, 1.0, 8.0)
    env = []
    for i in range(n):
        ph = (i / SR * rate) % 1.0
        env.append(0.12 + math.exp(-((ph - 0.5) / 0.09) ** 2))
    chop = mul(chop, env)
    thump = osc(dur, rate * 2, "sine")
    thump = mul(thump, env)
    hum = biquad(osc(dur, rate * 4, "saw"), "lp", 200, 0.7)
    whine = osc(dur, lambda t: 1650 + 10 * math.sin(t), "sine", 0.006)
    out = [0.0] * n
    mix(out, chop, 0, 1.0)
    mix(out, thump, 0, 0.3)
    mix(out, hum, 0, 0.15)
    mix(out, whine, 0, 1.0)
    # flies past: swell then fade
    sw = piecewise([(0, 0.5), (1.5, 1.0), (3.2, 0.5)])
    return [v * sw(i / SR) for i, v in enumerate(out)]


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


def whip():
    rng = random.Random(303)
    out = zeros(0.1)
    for at in (0.0, 1.35):
        # short swish rising into the crack
        m = int(0.04 * SR)
        sw = biquad(noise(m, rng), "bp", 2500, 1.0)
        sw = mul(sw, [0.5 + 0.5 * (i / m) ** 2 for i in range(m)])
        mix(out, sw, at, 1.0)
        c = int(0.2 * SR)
        crack = biquad(mul(noise(c, rng), env_exp(c, 0.008)), "hp", 1200, 0.7)
        mix(out, crack, at + 0.04, 1.6)
        # grunt of pain, man
        g = voice(0.45, piecewise([(0, 150), (0.1, 190), (0.45, 110)]),
                  lambda t: vowel("a", 0.95), piecewise([(0, 0), (0.03, 1), (0.25, 0.8), (0.45, 0)]),
                  piecewise([(0, 0.3), (0.1, 0.1), (0.45, 0.2)]), seed=int(at * 10) + 7,
                  rough=0.15)
        mix(out, g, at + 0.22, 0.6)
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


# ---- animals -------------------------------------------------------------

def crow():
    rng = random.Random(501)
    out = zeros(0.1)
    for k, at in enumerate((0.0, 0.55, 1.1)):
        d = 0.38
        caw = voice(d, piecewise([(0, 520), (0.1, 620), (d, 480)]),
                    lambda t: (900, 1500, 2600, 3600),
                    piecewise([(0, 0), (0.02, 1), (0.3, 0.8), (d, 0)]),
                    piecewise([(0, 0.3), (d, 0.4)]), seed=50 + k, rough=0.6, jitter=0.04,
                    oq=0.4, bw=(200, 250, 300, 350))
        mix(out, caw, at, 1.0 - 0.1 * k)
    # wing flaps as it flies off
    t = 1.6
    k = 0
    while t < 3.4:
        m = int(0.09 * SR)
        fl = soft(noise(m, rng), "lp", 900 + 300 * rng.random(), 0.7)
        fl = mul(fl, [math.sin(math.pi * i / m) ** 2 for i in range(m)])
        mix(out, fl, t, 0.9 * math.exp(-(t - 1.6) / 1.5))
        t += 0.16 + 0.02 * rng.random()
        k += 1
    # one distant caw at the end
    caw = voice(0.3, piecewise([(0, 560), (0.3, 470)]), lambda t: (900, 1500, 2600, 3600),
                piecewise([(0, 0), (0.02, 1), (0.3, 0)]), lambda t: 0.3, seed=59, rough=0.6,
                jitter=0.04, oq=0.4, bw=(200, 250, 300, 350))
    mix(out, caw, 2.6, 0.45)
    return out


def dog_bark():
    out = zeros(0.1)
    for k, at in enumerate((0.0, 0.32, 1.0, 1.3)):
        d = 0.2
        b = voice(d, piecewise([(0, 380), (0.04, 520), (d, 300)]),
                  lambda t: lerp_vowel((500, 1100, 2400, 3400), (800, 1300, 2600, 3600), t / 0.06),
                  piecewise([(0, 0), (0.01, 1), (0.08, 0.9), (d, 0)]),
                  piecewise([(0, 0.6), (0.05, 0.3), (d, 0.2)]), seed=60 + k, rough=0.5,
                  jitter=0.03, oq=0.45, bw=(150, 180, 250, 300))
        mix(out, b, at, 1.0)
    return out


# ---- human sounds from the formant voice ---------------------------------

def _laugh(n_syll, rate, f0a, f0b, vw, size, seed, breath=0.25, dur_syll=None,
           rough=0.05, h=0.03):
    d_s = dur_syll or (0.6 / rate)
    total = n_syll / rate + 0.3
    onsets = [k / rate for k in range(n_syll)]
    lv = [1.0 - 0.4 * k / max(1, n_syll - 1) for k in range(n_syll)]
    vo = syllable_env([o + h for o in onsets], 0.015, d_s * 0.5, d_s * 0.5, lv)
    asp = syllable_env(onsets, 0.01, h, 0.03, lv)
    f0 = piecewise([(0, f0a), (total, f0b)])
    rngj = random.Random(seed)
    jig = [1 + 0.08 * rngj.uniform(-1, 1) for _ in range(n_syll + 2)]

    def f0j(t):
        k = min(n_syll, int(t * rate))
        return f0(t) * jig[k] * (1 + 0.12 * math.exp(-((t % (1 / rate)) - h) ** 2 / 0.002))
    return voice(total, f0j, lambda t: vowel(vw, size), vo,
                 lambda t: asp(t) * 0.9 + breath * vo(t), seed=seed, rough=rough)


def goofy_laugh():
    # a cartoonish, high "ha-ha-ha-haaa"
    out = _laugh(9, 7.0, 330, 240, "a", 1.15, 11)
    mix(out, _laugh(3, 4.0, 360, 300, "a", 1.15, 12), len(out) / SR - 0.1)
    return out


def sly_laugh():
    # snickering "he-he-he" through the nose, high and quick
    out = _laugh(10, 9.0, 260, 220, "e", 1.05, 21, breath=0.35)
    mix(out, _laugh(6, 8.0, 280, 230, "i", 1.05, 22, breath=0.4), 1.35)
    return out


def evil_laugh():
    # low "mwa-ha-ha-ha-haaa"
    out = zeros(0.1)
    m = voice(0.35, piecewise([(0, 110), (0.35, 130)]),
              lambda t: lerp_vowel(vowel("m", 0.9), vowel("a", 0.9), (t - 0.12) / 0.1),
              piecewise([(0, 0), (0.03, 0.8), (0.3, 1), (0.35, 0.3)]), lambda t: 0.05, seed=31, rough=0.1)
    mix(out, m, 0)
    mix(out, _laugh(7, 5.0, 130, 95, "a", 0.9, 32, breath=0.15, rough=0.15), 0.33)
    mix(out, voice(1.0, piecewise([(0, 120), (1.0, 80)]), lambda t: vowel("a", 0.9),
                   piecewise([(0, 0), (0.05, 1), (0.7, 0.6), (1.0, 0)]), lambda t: 0.15,
                   seed=33, rough=0.15), 1.75)
    return out


def crowd_laugh():
    rng = random.Random(41)
    out = zeros(3.2)
    for k in range(14):
        female = k % 2 == 0
        f0 = (210 if female else 120) * (1 + 0.2 * rng.uniform(-1, 1))
        lg = _laugh(rng.randint(8, 16), 4.5 + 3 * rng.random(), f0 * 1.2, f0 * 0.9,
                    rng.choice(["a", "a", "e", "ae", "uh"]), (1.12 if female else 0.95) * (1 + 0.05 * rng.random()),
                    100 + k, breath=0.3)
        mix(out, lg, 0.25 * rng.random(), 0.5 + 0.5 * rng.random())
    # murmuring onset so it starts on sound
    return out


def baby_laugh():
    out = zeros(0.1)
    rngs = random.Random(51)
    t = 0.0
    for burst in range(3):
        n = rngs.randint(4, 6)
        lg = _laugh(n, 6.0, 480, 400, rngs.choice(["a", "ae"]), 1.45, 52 + burst, breath=0.35, h=0.04)
        mix(out, lg, t)
        t += n / 6.0 + 0.25
    # squeal at the end
    sq = voice(0.45, piecewise([(0, 500), (0.15, 750), (0.45, 560)]), lambda t: vowel("i", 1.5),
               piecewise([(0, 0), (0.05, 0.8), (0.35, 0.6), (0.45, 0)]), lambda t: 0.2, seed=55)
    mix(out, sq, t - 0.1, 0.8)
    return out


def _cry(seed, f0, size, n, period, gap):
    rng = random.Random(seed)
    out = zeros(0.1)
    t = 0.0
    for k in range(n):
        d = period * (0.8 + 0.4 * rng.random())
        w = voice(d, piecewise([(0, f0 * 0.9), (d * 0.3, f0 * 1.15), (d, f0 * 0.85)]),
                  lambda tt, d=d: lerp_vowel(vowel("ae", size), vowel("a", size), tt / d),
                  piecewise([(0, 0), (0.04, 1), (d * 0.8, 0.8), (d, 0)]), lambda tt: 0.12,
                  seed=seed + k, rough=0.25, jitter=0.03)
        mix(out, w, t)
        # sobbing inhale
        m = int(gap * SR)
        inh = biquad(noise(m, rng), "bp", 1800, 1.5)
        inh = mul(inh, [math.sin(math.pi * i / m) for i in range(m)])
        mix(out, inh, t + d, 0.08)
        t += d + gap
    return out


def child_cry():
    return _cry(61, 430, 1.4, 4, 0.65, 0.18)


def kids_shout():
    rng = random.Random(62)
    out = zeros(3.0)
    words = [("a", "i"), ("e", "i"), ("a", "o"), ("i", "a"), ("a", "a")]
    for k in range(7):
        at = 0.35 * k * (0.7 + 0.5 * rng.random()) if k else 0.0
        d = 0.35 + 0.3 * rng.random()
        f0 = 320 + 160 * rng.random()
        va, vb = rng.choice(words)
        s = voice(d, piecewise([(0, f0), (d * 0.3, f0 * 1.25), (d, f0 * 0.9)]),
                  lambda t, d=d, va=va, vb=vb: lerp_vowel(vowel(va, 1.4), vowel(vb, 1.4), t / d),
                  piecewise([(0, 0), (0.02, 1), (d * 0.7, 0.9), (d, 0)]),
                  lambda t: 0.15, seed=620 + k, rough=0.12, jitter=0.02)
        mix(out, s, at, 0.6 + 0.4 * rng.random())
    return out


def scream():
    d = 1.9
    vib = lambda t: 1 + 0.02 * math.sin(TWO_PI * 6.5 * t)
    s = voice(d, lambda t: piecewise([(0, 700), (0.12, 1050), (1.2, 1000), (d, 820)])(t) * vib(t),
              lambda t: vowel("a", 1.3), piecewise([(0, 0.3), (0.06, 1), (1.5, 0.9), (d, 0)]),
              lambda t: 0.25, seed=71, rough=0.2, jitter=0.02, bw=(150, 150, 200, 250))
    return s


def ghost(male):
    f0 = 120 if male else 330
    size = 0.95 if male else 1.2
    d = 3.0
    f = lambda t: f0 * (1 + 0.35 * math.sin(TWO_PI * 0.45 * t - 1.2) + 0.015 * math.sin(TWO_PI * 5 * t))
    s = voice(d, f, lambda t: lerp_vowel(vowel("u", size), vowel("o", size), 0.5 + 0.5 * math.sin(TWO_PI * 0.3 * t)),
              piecewise([(0, 0.4), (0.1, 1), (2.3, 0.9), (d, 0)]), lambda t: 0.35,
              seed=81 if male else 82, jitter=0.01, bw=(60, 80, 120, 150))
    # ghostly octave doubling
    s2 = voice(d, lambda t: f(t) * 1.5, lambda t: vowel("u", size), piecewise([(0, 0.3), (0.1, 0.5), (2.3, 0.4), (d, 0)]),
               lambda t: 0.1, seed=83 if male else 84, bw=(60, 80, 120, 150))
    return [a + 0.5 * b for a, b in zip(s, s2)]


def moan():
    # a soft female "mm-ahh" sigh, two breaths
    out = zeros(0.1)
    for k, at in enumerate((0.0, 1.5)):
        d = 1.3
        s = voice(d, piecewise([(0, 240), (0.4, 290), (d, 200)]),
                  lambda t: lerp_vowel(vowel("m", 1.15), vowel("a", 1.15), (t - 0.3) / 0.3),
                  piecewise([(0, 0.3), (0.15, 0.7), (0.7, 1), (d, 0)]),
                  piecewise([(0, 0.3), (d, 0.6)]), seed=91 + k, oq=0.75, jitter=0.015)
        mix(out, s, at, 1.0 - 0.1 * k)
    return out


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


def gasp():
    rng = random.Random(130)
    out = zeros(0.1)
    # sharp inhale
    m = int(0.3 * SR)
    inh = soft(noise(m, rng), "bp", 1700, 1.2)
    inh = mul(inh, [min(1.0, i / (0.004 * SR)) * math.exp(-i / (0.15 * SR)) for i in range(m)])
    mix(out, inh, 0, 4.0)
    # "oh!" rising, surprised
    s = voice(0.6, piecewise([(0, 230), (0.2, 380), (0.6, 300)]), lambda t: lerp_vowel(vowel("a", 1.15), vowel("o", 1.15), t / 0.4),
              piecewise([(0, 0), (0.04, 1), (0.4, 0.7), (0.6, 0)]), lambda t: 0.35, seed=131)
    mix(out, s, 0.3, 0.9)
    return out


def yawn():
    d = 2.8
    return voice(d, piecewise([(0, 180), (0.4, 230), (1.6, 180), (d, 110)]),
                 lambda t: lerp_vowel(vowel("a", 1.0), vowel("o", 1.0), (t - 1.2) / 1.2),
                 piecewise([(0, 0.3), (0.3, 0.8), (1.7, 1.0), (d, 0)]),
                 piecewise([(0, 0.5), (1.0, 0.35), (d, 0.7)]), seed=140, oq=0.7, jitter=0.02)


def cough():
    rng = random.Random(150)
    out = zeros(0.1)
    for k, at in enumerate((0.0, 0.45, 0.85)):
        d = 0.3
        s = voice(d, piecewise([(0, 160), (d, 110)]), lambda t: vowel("uh", 0.95),
                  piecewise([(0, 0), (0.01, 0.8), (0.08, 0.5), (d, 0)]),
                  piecewise([(0, 1.6), (0.05, 1.0), (d, 0)]), seed=151 + k, rough=0.4)
        mix(out, s, at, 1.0 - 0.15 * k)
    # throat clear
    mix(out, voice(0.5, lambda t: 95, lambda t: vowel("uh", 0.95), piecewise([(0, 0), (0.05, 0.5), (0.5, 0)]),
                   lambda t: 0.6, seed=155, rough=0.6), 1.4, 0.6)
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


def fight():
    rng = random.Random(180)
    out = zeros(3.3)

    def punch(at, amp):
        m = int(0.1 * SR)
        wh = biquad(noise(m, rng), "bp", 1200, 0.8)
        wh = mul(wh, [(i / m) ** 2 for i in range(m)])
        mix(out, wh, max(0.0, at - 0.1), 0.15 * amp)
        mix(out, _drum_hit(rng, 75.0, 0.07, amp), at)
        k = int(0.06 * SR)
        slap = biquad(mul(noise(k, rng), env_exp(k, 0.01)), "bp", 2200, 0.9)
        mix(out, slap, at, 0.6 * amp)

    def grunt(at, f0, seed):
        d = 0.25
        mix(out, voice(d, piecewise([(0, f0 * 1.2), (d, f0 * 0.8)]), lambda t: vowel("uh", 0.95),
                       piecewise([(0, 0), (0.02, 1), (d, 0)]), lambda t: 0.4, seed=seed, rough=0.3), at, 0.5)

    hits = [(0.0, 1.0), (0.35, 0.8), (0.62, 1.0), (1.1, 0.9), (1.3, 0.7), (1.75, 1.0),
            (2.2, 0.8), (2.45, 1.0), (2.85, 0.9)]
    for k, (t, a) in enumerate(hits):
        punch(t, a)
        if k % 2 == 0:
            grunt(t + 0.04, 110 + 30 * rng.random(), 181 + k)
    # a crowd murmur/shout bed
    bed = crowd_shouts(rng, 3.3)
    mix(out, bed, 0, 0.35)
    return out


def crowd_shouts(rng, dur):
    out = zeros(dur)
    for k in range(8):
        d = 0.4 + 0.4 * rng.random()
        f0 = 110 + 80 * rng.random()
        s = voice(d, piecewise([(0, f0), (d * 0.3, f0 * 1.3), (d, f0)]), lambda t: vowel(rng.choice(["a", "e", "o"])),
                  piecewise([(0, 0), (0.05, 1), (d, 0)]), lambda t: 0.3, seed=190 + k, rough=0.2)
        mix(out, s, (dur - d) * rng.random())
    return out


def sword_fight():
    rng = random.Random(200)
    out = zeros(3.0)
    t = 0.0
    k = 0
    while t < 2.6:
        f = 1500 + 1500 * rng.random()
        ps = [(f, 1.0, 0.35), (f * 1.52, 0.6, 0.25), (f * 2.33, 0.5, 0.2), (f * 3.17, 0.35, 0.12),
              (f * 4.4, 0.25, 0.08)]
        mix(out, modal(0.8, ps, strike_noise=2.0, rng=rng, noise_tau=0.002), t, 0.6 + 0.4 * rng.random())
        # scrape after some clashes
        if k % 3 == 2:
            m = int(0.25 * SR)
            sc = biquad(noise(m, rng), "bp", 4500, 3.0)
            sc = mul(sc, [math.sin(math.pi * i / m) for i in range(m)])
            mix(out, sc, t + 0.05, 0.5)
        t += 0.18 + 0.35 * rng.random()
        k += 1
    return out


def applause(n_people, rate, dur, seed, loud=1.0):
    rng = random.Random(seed)
    n = int(dur * SR)
    out = [0.0] * n
    for p in range(n_people):
        fc = 900 + 1400 * rng.random()
        q = 1.0 + rng.random()
        clap_len = int(0.03 * SR)
        shape = soft(mul(noise(clap_len, rng), env_exp(clap_len, 0.004 + 0.003 * rng.random())), "bp", fc, q)
        r = rate * (0.8 + 0.4 * rng.random())
        t = 0.005 if p == 0 else rng.random() / r
        while t < dur:
            a = loud * (0.6 + 0.4 * rng.random())
            i0 = int(t * SR)
            for i, v in enumerate(shape):
                if i0 + i < n:
                    out[i0 + i] += a * v
            t += (1.0 / r) * (0.9 + 0.2 * rng.random())
    return out


def light_applause():
    out = applause(5, 3.5, 3.0, 301)
    e = piecewise([(0, 1), (2.2, 0.8), (3.0, 0)])
    return [v * e(i / SR) for i, v in enumerate(out)]


def intense_applause():
    out = applause(28, 5.5, 3.2, 302)
    e = piecewise([(0, 0.9), (0.6, 1.0), (2.6, 1.0), (3.2, 0)])
    return [v * e(i / SR) for i, v in enumerate(out)]


def cheer_applause():
    rng = random.Random(303)
    out = applause(24, 5.5, 3.4, 304)
    # "woo!"/"yeah!" cheers and whistles on top
    for k in range(10):
        d = 0.5 + 0.5 * rng.random()
        female = k % 2 == 0
        f0 = (300 if female else 170) * (1 + 0.15 * rng.random())
        vw = rng.choice([("u", "u"), ("e", "a"), ("o", "u")])
        s = voice(d, piecewise([(0, f0), (d * 0.4, f0 * 1.5), (d, f0 * 1.2)]),
                  lambda t, d=d, vw=vw, sz=(1.15 if female else 0.95): lerp_vowel(vowel(vw[0], sz), vowel(vw[1], sz), t / d),
                  piecewise([(0, 0), (0.05, 1), (d * 0.7, 0.8), (d, 0)]), lambda t: 0.2,
                  seed=310 + k, rough=0.1)
        mix(out, s, 2.8 * rng.random(), 0.07 + 0.05 * rng.random())
    for k in range(2):
        d = 0.7
        w = osc(d, lambda t, k=k: (2200 + 300 * k) * (1 + 0.25 * min(1, t / 0.2)) - 200 * max(0, t - 0.5), "sine")
        w = fade(w, 0.03, 0.1)
        mix(out, w, 0.4 + 1.3 * k, 0.06)
    e = piecewise([(0, 1), (2.8, 1), (3.4, 0)])
    return [v * e(i / SR) for i, v in enumerate(out)]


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
