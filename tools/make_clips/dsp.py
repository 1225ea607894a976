"""Small signal-processing kit for the clip generator (standard library only).

Signals are plain Python lists of floats at SR samples per second, mono.
"""
import math
import random
import struct
import wave

SR = 44100
TWO_PI = 2.0 * math.pi


def zeros(dur):
    return [0.0] * int(dur * SR)


def mix(dst, src, at=0.0, gain=1.0):
    """Add src into dst starting at time `at` (seconds); grows dst if needed."""
    off = int(at * SR)
    end = off + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    for i, v in enumerate(src):
        dst[off + i] += gain * v
    return dst


def scale(x, g):
    return [v * g for v in x]


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def normalize(x, target=0.9):
    p = peak(x)
    return scale(x, target / p) if p > 0 else x


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def env_exp(n, tau, attack=0.0):
    """Exponential decay with time constant tau (s), optional linear attack (s)."""
    a = int(attack * SR)
    out = []
    for i in range(n):
        t = i / SR
        e = math.exp(-max(0.0, t - attack) / tau)
        if i < a:
            e *= i / a
        out.append(e)
    return out


def mul(x, y):
    return [a * b for a, b in zip(x, y)]


def fade(x, fin=0.0, fout=0.0):
    n = len(x)
    a = int(fin * SR)
    b = int(fout * SR)
    y = list(x)
    for i in range(min(a, n)):
        y[i] *= i / a
    for i in range(min(b, n)):
        y[n - 1 - i] *= i / b
    return y


# ---- filters -------------------------------------------------------------

def biquad(x, kind, f, q=0.707, gain_db=0.0):
    """RBJ cookbook biquad; kind in lp, hp, bp, peak, hshelf."""
    w = TWO_PI * min(f, SR * 0.45) / SR
    cw, sw = math.cos(w), math.sin(w)
    alpha = sw / (2 * q)
    if kind == "lp":
        b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
        a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    elif kind == "hp":
        b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
        a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    elif kind == "bp":
        b0, b1, b2 = alpha, 0.0, -alpha
        a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    elif kind == "hshelf":
        A = 10 ** (gain_db / 40)
        sa = 2 * math.sqrt(A) * alpha
        b0 = A * ((A + 1) + (A - 1) * cw + sa)
        b1 = -2 * A * ((A - 1) + (A + 1) * cw)
        b2 = A * ((A + 1) + (A - 1) * cw - sa)
        a0 = (A + 1) - (A - 1) * cw + sa
        a1 = 2 * ((A - 1) - (A + 1) * cw)
        a2 = (A + 1) - (A - 1) * cw - sa
    elif kind == "peak":
        A = 10 ** (gain_db / 40)
        b0, b1, b2 = 1 + alpha * A, -2 * cw, 1 - alpha * A
        a0, a1, a2 = 1 + alpha / A, -2 * cw, 1 - alpha / A
    else:
        raise ValueError(kind)
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    y = []
    x1 = x2 = y1 = y2 = 0.0
    for v in x:
        o = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, o
        y.append(o)
    return y


def soft(x, kind, f, q=0.707):
    """The same biquad twice: a steeper (4th-order) slope."""
    return biquad(biquad(x, kind, f, q), kind, f, q)


# ---- oscillators ---------------------------------------------------------

def osc(dur, freq, shape="sine", amp=None):
    """freq and amp may be numbers or functions of time (s)."""
    n = int(dur * SR)
    out = []
    ph = 0.0
    ff = freq if callable(freq) else (lambda t, f=freq: f)
    af = amp if callable(amp) else (lambda t, a=(1.0 if amp is None else amp): a)
    for i in range(n):
        t = i / SR
        ph += ff(t) / SR
        ph -= math.floor(ph)
        if shape == "sine":
            v = math.sin(TWO_PI * ph)
        elif shape == "saw":
            v = 2 * ph - 1
        elif shape == "square":
            v = 1.0 if ph < 0.5 else -1.0
        elif shape == "tri":
            v = 4 * ph - 1 if ph < 0.5 else 3 - 4 * ph
        else:
            raise ValueError(shape)
        out.append(v * af(t))
    return out


def modal(dur, partials, strike_noise=0.0, rng=None, noise_tau=0.004):
    """Sum of decaying sinusoids: partials = [(freq, amp, tau[, glide])]."""
    n = int(dur * SR)
    out = [0.0] * n
    for p in partials:
        f, a, tau = p[0], p[1], p[2]
        glide = p[3] if len(p) > 3 else 0.0  # relative change per second
        ph = 0.0
        k = math.exp(-1.0 / (tau * SR))
        e = a
        for i in range(n):
            ph += f * (1 + glide * i / SR) / SR
            out[i] += e * math.sin(TWO_PI * ph)
            e *= k
            if e < 1e-5:
                break
    if strike_noise and rng is not None:
        m = int(noise_tau * 8 * SR)
        nz = noise(m, rng)
        for i in range(min(m, n)):
            out[i] += strike_noise * nz[i] * math.exp(-i / (noise_tau * SR))
    return out


# ---- formant voice -------------------------------------------------------

VOWELS = {
    # (F1, F2, F3, F4) in Hz, adult male-ish; scaled by `size` for others
    "a": (800, 1200, 2500, 3500),
    "ae": (700, 1700, 2500, 3500),
    "e": (500, 1900, 2500, 3500),
    "i": (300, 2300, 3000, 3700),
    "o": (500, 850, 2500, 3500),
    "u": (320, 750, 2400, 3400),
    "uh": (600, 1200, 2400, 3400),
    "m": (250, 1100, 2300, 3300),
}


def glottal(ph, oq=0.6):
    """Rosenberg glottal flow pulse, phase in [0,1)."""
    tp = oq * 0.66
    if ph < tp:
        return 0.5 * (1 - math.cos(math.pi * ph / tp))
    if ph < oq:
        return math.cos(0.5 * math.pi * (ph - tp) / (oq - tp))
    return 0.0


def voice(dur, f0, formants, voiced, breath, seed=1, jitter=0.01,
          rough=0.0, oq=0.6, bw=(80, 90, 120, 150), block=32):
    """Cascade formant synthesiser.

    f0(t) -> Hz; formants(t) -> (F1..F4); voiced(t), breath(t) -> amplitudes.
    rough: random per-period amplitude/period perturbation (harsh voices).
    """
    rng = random.Random(seed)
    n = int(dur * SR)
    out = [0.0] * n
    st = [[0.0, 0.0] for _ in range(4)]
    ph = 0.0
    prev_g = 0.0
    pamp = 1.0
    pjit = 1.0
    lp = 0.0
    for i0 in range(0, n, block):
        t0 = i0 / SR
        t1 = min(n, i0 + block) / SR
        fs = formants(t0)
        co = []
        for k, F in enumerate(fs):
            B = bw[k]
            r = math.exp(-math.pi * B / SR)
            b = 2 * r * math.cos(TWO_PI * min(F, SR * 0.45) / SR)
            c = -r * r
            co.append((1 - b - c, b, c))
        v0, v1 = voiced(t0), voiced(t1)
        b0_, b1_ = breath(t0), breath(t1)
        f = f0(t0)
        m = min(n, i0 + block) - i0
        for j in range(m):
            frac = j / block
            va = v0 + (v1 - v0) * frac
            ba = b0_ + (b1_ - b0_) * frac
            ph += f * pjit / SR
            if ph >= 1.0:
                ph -= 1.0
                pamp = 1.0 + rough * rng.uniform(-1, 1)
                pjit = 1.0 + jitter * rng.gauss(0, 1) + rough * 0.3 * rng.uniform(-1, 1)
            g = glottal(ph, oq)
            dg = (g - prev_g) * SR / max(f, 50.0) * 0.15
            prev_g = g
            nz = rng.uniform(-1, 1)
            x = va * pamp * dg + ba * nz * (0.6 + 0.4 * g)
            for k in range(4):
                a, b, c = co[k]
                s = st[k]
                y = a * x + b * s[0] + c * s[1]
                s[1] = s[0]
                s[0] = y
                x = y
            # mild high-frequency lift (lip radiation)
            out[i0 + j] = 1.5 * x - 0.5 * lp
            lp = x
    return fade(out, 0.002, 0.012)


def vowel(name, size=1.0):
    return tuple(f * size for f in VOWELS[name])


def lerp_vowel(a, b, u):
    u = min(1.0, max(0.0, u))
    return tuple(x + (y - x) * u for x, y in zip(a, b))


def piecewise(points):
    """Linear interpolation through [(t, v), ...]; clamps at the ends."""
    def f(t):
        if t <= points[0][0]:
            return points[0][1]
        for (ta, va), (tb, vb) in zip(points, points[1:]):
            if t <= tb:
                return va + (vb - va) * (t - ta) / (tb - ta) if tb > ta else vb
        return points[-1][1]
    return f


# ---- resampling (for scratching) ----------------------------------------

def read_at(x, pos):
    i = int(math.floor(pos))
    if i < 0 or i + 1 >= len(x):
        return 0.0
    fr = pos - i
    return x[i] * (1 - fr) + x[i + 1] * fr


# ---- wav i/o -------------------------------------------------------------

def write_wav(path, x, sr=SR):
    p = peak(x)
    g = 0.95 / p if p > 0.95 else 1.0
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v * g)) * 32767)) for v in x))


def read_wav(path):
    with wave.open(path, "rb") as w:
        n = w.getnframes()
        ch = w.getnchannels()
        sw = w.getsampwidth()
        sr = w.getframerate()
        raw = w.readframes(n)
    assert sw == 2, path
    vals = struct.unpack("<%dh" % (len(raw) // 2), raw)
    if ch > 1:
        vals = [sum(vals[i:i + ch]) / ch for i in range(0, len(vals), ch)]
    return [v / 32768.0 for v in vals], sr


def k_weight(x):
    """Approximate ITU-R BS.1770 K-weighting: +4 dB shelf above ~1.7 kHz, 38 Hz high-pass."""
    return biquad(biquad(x, "hshelf", 1681.0, 0.707, 4.0), "hp", 38.0, 0.5)
