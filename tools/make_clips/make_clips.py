#!/usr/bin/env python3
"""Build the 46 effect-board clips into assets/clips/ (see make_all.sh).

Usage: make_clips.py OUTDIR [NAME ...]
  With names (file names without ".mp3"), only those clips are rebuilt.

Pipeline for every clip:
  1. a generator (effects.py, or speech from espeak-ng) makes mono 44.1 kHz;
  2. optional sox post effects (reverb, echo, EQ) with sox -R (repeatable);
  3. leading silence is cut (first sample above 2 % of the peak, minus 1 ms),
     trailing silence cut, length capped at 3.5 s with a fade;
  4. loudness: the maximum momentary loudness (K-weighted RMS of the loudest
     400 ms window, as in ITU-R BS.1770) is set to -16 LUFS (allowing at most
     6 dB of peak reduction), then a look-ahead gain limiter keeps peaks under
     -1 dBFS;
  5. lame: MPEG-1 layer III, 44.1 kHz, 96 kbit/s CBR, mono (its Info frame
     carries the encoder delay, so gapless decoders start on sound);
  6. an ID3v2.3 tag with TIT2 (title, UTF-16) and TPE1 is prepended.
Everything is seeded, so the output is byte-identical from run to run.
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
import effects as fx  # noqa: E402
from dsp import SR  # noqa: E402

TMP = tempfile.mkdtemp(prefix="make_clips_")
atexit.register(shutil.rmtree, TMP, True)


def speak(text, voice="cmn", speed=150, pitch=50, amp=150, extra=()):
    """espeak-ng to a 44.1 kHz list of floats."""
    a = os.path.join(TMP, "say.wav")
    b = os.path.join(TMP, "say44.wav")
    subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch), "-a", str(amp),
                    "-w", a, text], check=True)
    subprocess.run(["sox", "-R", a, b, "gain", "-6", "rate", str(SR)] + list(extra), check=True)
    x, sr = dsp.read_wav(b)
    assert sr == SR
    return x


def copyright_notice():
    return speak("本软件音效由 Ravelko 制作", speed=220)


def be_decent():
    return speak("做人要厚道点", speed=150, pitch=45)


def hotline():
    # the phrase said into a telephone: band-limited voice after a short ring tone
    ring = dsp.osc(0.35, 440.0, "sine", 0.3)
    ring = [a + b for a, b in zip(ring, dsp.osc(0.35, 480.0, "sine", 0.3))]
    ring = dsp.fade(ring, 0.002, 0.02)
    v = speak("喂，精神病热线", speed=160, pitch=55)
    v = dsp.biquad(dsp.biquad(v, "hp", 300, 0.7), "lp", 3400, 0.7)
    out = list(ring)
    dsp.mix(out, v, 0.45)
    return out


def counting():
    return speak("one, two, three, four, five, six, seven, eight, nine, ten",
                 voice="en-us", speed=270, pitch=50)


def sneer_full():
    out = fx.sneer()
    qie = speak("切", speed=90, pitch=25)
    dsp.mix(out, dsp.scale(qie, 1.2), 1.0)
    return out


# file name (without .mp3), what it is, how it was made, generator, sox post effects
CLIPS = [
    ("手枪声音", "pistol shot", "synthesis: noise crack + blast + body thump", fx.pistol,
     "reverb 30 50 40 0 0"),
    ("Belmor笑声", "goofy cartoon laugh (ha-ha-ha)", "synthesis: formant voice, laugh syllables", fx.goofy_laugh,
     "reverb 15"),
    ("女人呻吟声", "woman's soft moaning sigh", "synthesis: formant voice (breathy female 'mm-ah')", fx.moan,
     "reverb 20"),
    ("亲嘴声(敷衍)", "a quick perfunctory kiss ('mwah')", "synthesis: lip smack + formant voice", fx.kiss_quick,
     "reverb 10"),
    ("亲嘴声(女)", "a woman's kisses", "synthesis: lip smacks + female formant voice", fx.kiss_female,
     "reverb 10"),
    ("乌鸦飞过", "crow cawing and flying off with wing flaps",
     "synthesis: rough formant caws + filtered-noise wing beats", fx.crow, "reverb 30 50 60"),
    ("群众笑声", "crowd laughter", "synthesis: 14 formant-voice laughers mixed", fx.crowd_laugh,
     "reverb 40 50 70"),
    ("群斗剑击", "sword fight: blades clashing", "synthesis: inharmonic metal partials + scrapes",
     fx.sword_fight, "reverb 30 50 50"),
    ("救护车", "ambulance two-tone siren", "synthesis: hi-lo square-wave siren", fx.ambulance,
     "reverb 20 50 60"),
    ("敲钟声", "church bell struck twice", "synthesis: bell partials (hum, prime, tierce, quint, nominal)",
     fx.church_bell, "reverb 40 50 80"),
    ("敲锣声音", "Chinese gong", "synthesis: gliding inharmonic partials + shimmer", fx.gong,
     "reverb 30 50 60"),
    ("男人咳嗽声", "man coughing", "synthesis: noisy formant-voice coughs", fx.cough, "reverb 15"),
    ("开枪", "two rifle shots", "synthesis: noise crack + blast + thump, echo", fx.rifle_shots,
     "echo 0.8 0.6 350 0.25 reverb 30"),
    ("轻微掌声", "light applause (a few people)", "synthesis: 5 clappers of band-passed noise",
     fx.light_applause, "reverb 30 50 60"),
    ("精神病热线", "spoken: \"喂，精神病热线\" (hello, mental hotline) after a phone tone",
     "espeak-ng cmn, telephone band-pass; tone synthesised", hotline, ""),
    ("贱笑", "sly snickering laugh (he-he-he)", "synthesis: formant voice, laugh syllables", fx.sly_laugh,
     "reverb 15"),
    ("给枪上膛", "gun being loaded: magazine and slide clicks", "synthesis: metallic clicks + slide noise",
     fx.gun_load, "reverb 15"),
    ("鬼叫声(男)", "male ghost wail", "synthesis: formant voice 'ooo' with wandering pitch, reverb",
     lambda: fx.ghost(True), "reverb 80 50 100 0 20 tremolo 5 20"),
    ("鼓声", "big drum beats", "synthesis: pitched membrane hits", fx.drums, "reverb 30 50 60"),
    ("狗叫", "dog barking (woof woof)", "synthesis: rough formant barks", fx.dog_bark, "reverb 20 50 50"),
    ("激烈掌声", "intense applause (large crowd)", "synthesis: 28 clappers", fx.intense_applause,
     "reverb 40 50 70"),
    ("非诚勿扰亮灯", "dating-show light-up sting", "synthesis: whoosh, bell glissando, bright chord",
     fx.dating_sting, "reverb 40 50 70"),
    ("打架现场声音", "fight scene: punches, grunts, shouting", "synthesis: thuds, slaps, formant grunts",
     fx.fight, "reverb 25"),
    ("打呼噜", "snoring", "synthesis: low rattling formant voice + exhale noise", fx.snore, ""),
    ("鞭打男人", "whip cracks and a man's cry", "synthesis: swish + crack + formant cry", fx.whip,
     "reverb 25"),
    ("婴儿笑声", "baby laughing", "synthesis: high formant-voice giggles", fx.baby_laugh, "reverb 15"),
    ("直升飞机", "helicopter flying past", "synthesis: rotor chop noise + hum + turbine whine", fx.helicopter,
     ""),
    ("尖叫声", "woman screaming", "synthesis: high formant voice with vibrato", fx.scream, "reverb 30"),
    ("搓碟", "DJ record scratch", "synthesis: voice/saw source read back and forth (own code)", fx.scratch,
     ""),
    ("做人要厚道点", "spoken: \"做人要厚道点\" (be decent)", "espeak-ng cmn", be_decent, ""),
    ("砸玻璃声音", "glass smashing", "synthesis: impact + noise crash + many shard rings", fx.glass_break,
     "reverb 20"),
    ("英文正数", "counting in English: one to ten", "espeak-ng en-us", counting, ""),
    ("鄙视声音", "scornful 'tsk tsk, hmph... 切'", "synthesis (clicks, nasal hmph) + espeak-ng cmn \"切\"",
     sneer_full, ""),
    ("打饱嗝声", "burp", "synthesis: very low rough formant voice", fx.burp, ""),
    ("欢呼掌声", "cheering applause: clapping, woo/yeah cheers, whistles",
     "synthesis: 24 clappers + formant cheers + whistle", fx.cheer_applause, "reverb 40 50 70"),
    ("哈欠声", "yawn", "synthesis: breathy formant voice, falling pitch", fx.yawn, ""),
    ("鬼叫声(女)", "female ghost wail", "synthesis: formant voice 'ooo' with wandering pitch, reverb",
     lambda: fx.ghost(False), "reverb 80 50 100 0 20 tremolo 5 20"),
    ("机枪扫射", "machine-gun burst", "synthesis: rapid noise shots + casing tinkle", fx.machine_gun,
     "reverb 30 50 60"),
    ("新闻联播", "evening-news style opening fanfare (original tune)",
     "synthesis: brass chords, bells, timpani", fx.news_jingle, "reverb 40 50 70"),
    ("心跳声", "heartbeat (lub-dub, 72 bpm)", "synthesis: low pitched thumps", fx.heartbeat, ""),
    ("邪恶的笑", "evil laugh (mwa-ha-ha-ha)", "synthesis: low formant voice, laugh syllables", fx.evil_laugh,
     "reverb 60 50 90"),
    ("恐怖笛声", "eerie horror flute", "synthesis: breathy sine flute, minor-second line", fx.horror_flute,
     "reverb 80 50 100"),
    ("小孩叫声", "children shouting", "synthesis: several high formant voices", fx.kids_shout, "reverb 30"),
    ("小孩哭声", "child crying (wah-wah)", "synthesis: high rough formant voice + sobs", fx.child_cry,
     "reverb 15"),
    ("惊呼声", "gasp and surprised 'oh!'", "synthesis: inhale noise + formant voice", fx.gasp, "reverb 15"),
    ("版权", "spoken copyright notice \"本软件音效由 Ravelko 制作\"", "espeak-ng cmn", copyright_notice, ""),
]

MAX_LEN = 3.5
TARGET_DB = -16.0
CEIL = 10 ** (-1.0 / 20)
KBPS = "96"


def finish(x):
    p = dsp.peak(x)
    if p <= 0:
        raise SystemExit("silent clip")
    # cut leading silence
    thr = 0.02 * p
    start = next(i for i, v in enumerate(x) if abs(v) > thr)
    x = x[max(0, start - int(0.001 * SR)):]
    # cut trailing silence (below -50 dB of the peak)
    thr = p * 10 ** (-50 / 20)
    end = len(x)
    while end > 0 and abs(x[end - 1]) < thr:
        end -= 1
    x = x[:min(len(x), end + int(0.05 * SR))]
    if len(x) > MAX_LEN * SR:
        x = x[:int(MAX_LEN * SR)]
        x = dsp.fade(x, 0, 0.25)
    x = dsp.fade(x, 0.0005, 0.02)
    # loudness: loudest 400 ms window of the K-weighted signal -> TARGET_DB
    # (the BS.1770 "maximum momentary loudness", in LUFS = dB of K-weighted RMS - 0.691)
    kx = dsp.k_weight(x)
    w = min(int(0.4 * SR), len(kx))
    hop = int(0.05 * SR)
    best = 0.0
    for i in range(0, max(1, len(kx) - w + 1), hop):
        seg = kx[i:i + w]
        best = max(best, sum(v * v for v in seg) / len(seg))
    rms = math.sqrt(best)
    g = 10 ** ((TARGET_DB + 0.691) / 20) / rms
    g = min(g, 2.0 * CEIL / p)  # never more than 6 dB of peak limiting
    y = [v * g for v in x]
    # look-ahead peak limiter: per 64-sample block the gain that keeps the block
    # under the ceiling, spread over +-3 blocks, linearly interpolated
    blk = 64
    nb = (len(y) + blk - 1) // blk
    need = [min(1.0, CEIL / max(1e-9, max(abs(v) for v in y[b * blk:(b + 1) * blk]))) for b in range(nb)]
    gb = [min(need[max(0, b - 3):b + 4]) for b in range(nb)]
    out = []
    for i, v in enumerate(y):
        b = i // blk
        fr = (i % blk) / blk
        gg = gb[b] + (gb[min(nb - 1, b + 1)] - gb[b]) * fr
        gg = min(gg, gb[b], gb[min(nb - 1, b + 1)]) if fr == 0 else gg
        o = v * gg
        out.append(max(-CEIL, min(CEIL, o)))
    return out


def id3v23(title, artist="Ravelko"):
    def text_frame(fid, s):
        body = b"\x01" + "\ufeff".encode("utf-16-le") + s.encode("utf-16-le") + b"\x00\x00"
        return fid.encode("ascii") + struct.pack(">I", len(body)) + b"\x00\x00" + body

    frames = text_frame("TIT2", title) + text_frame("TPE1", artist)
    size = len(frames)
    ss = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\x00\x00" + ss + frames


def build(outdir, name, gen, post):
    raw = os.path.join(TMP, "raw.wav")
    pst = os.path.join(TMP, "post.wav")
    fin = os.path.join(TMP, "final.wav")
    mp3 = os.path.join(TMP, "final.mp3")
    x = gen()
    dsp.write_wav(raw, dsp.normalize(x, 0.5))
    if post:
        subprocess.run(["sox", "-R", raw, pst] + post.split(), check=True)
        x, _ = dsp.read_wav(pst)
    else:
        x, _ = dsp.read_wav(raw)
    x = finish(x)
    with open(fin, "wb"):
        pass
    import wave
    with wave.open(fin, "wb") as wv:
        wv.setnchannels(1)
        wv.setsampwidth(2)
        wv.setframerate(SR)
        wv.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in x))
    subprocess.run(["lame", "--silent", "-b", KBPS, "--cbr", "-m", "m", "-q", "2", "--resample", "44.1",
                    "--noreplaygain", fin, mp3], check=True)
    with open(mp3, "rb") as f:
        data = f.read()
    with open(os.path.join(outdir, name + ".mp3"), "wb") as f:
        f.write(id3v23(name) + data)
    return len(x) / SR


LIC_OWN = "project's own work (same licence as the project)"
LIC_ESPEAK = ("speech made with espeak-ng (program GPL-3.0-or-later; its audio output is not "
              "covered by that licence); treated as project's own work")


def write_sources(outdir):
    lines = [
        "# Effect clips: sources and licences",
        "",
        "All 46 clips are generated by `tools/make_clips/make_all.sh` (python3 standard",
        "library + sox + espeak-ng + lame); nothing is sampled from recordings and no",
        "sound file from another package is used. Regenerating gives identical files.",
        "",
        "Format: MPEG-1 layer III, 44.1 kHz, mono, %s kbit/s CBR, ID3v2.3 tag with the" % KBPS,
        "file name (without .mp3) as TIT2 title and \"Ravelko\" as TPE1.",
        "Loudness: the maximum momentary loudness of every clip (K-weighted RMS of its",
        "loudest 400 ms window, ITU-R BS.1770 style) is set to %d LUFS," % TARGET_DB,
        "then a look-ahead limiter keeps peaks at or below -1 dBFS (at most 6 dB of",
        "limiting, so very short impulsive clips such as shots end up a little quieter).",
        "Leading silence is cut: decoded as libmpg123 does (gapless, skipping the",
        "encoder delay recorded in the LAME Info frame) every clip reaches 5 % of its",
        "peak within 10 ms; `check_clips.py` verifies this. A decoder that ignores the",
        "Info frame plays about 25 ms of encoder delay first.",
        "",
        "\"synthesis\" means the sound is computed by the scripts in tools/make_clips",
        "(formant voice model, filtered noise, decaying partials, oscillators) and sox",
        "effects (reverb, echo, tremolo).",
        "",
        "| File | What it is | How it was made | Licence |",
        "|---|---|---|---|",
    ]
    for name, what, how, _gen, post in CLIPS:
        h = how + ("; sox " + post if post else "")
        lic = LIC_ESPEAK if "espeak" in how else LIC_OWN
        if "espeak" in how and "synthes" in how:
            lic = LIC_OWN + "; " + LIC_ESPEAK
        lines.append("| %s.mp3 | %s | %s | %s |" % (name, what.replace("|", "/"), h, lic))
    lines.append("")
    with open(os.path.join(outdir, "SOURCES.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    outdir = sys.argv[1]
    only = set(sys.argv[2:])
    os.makedirs(outdir, exist_ok=True)
    assert len(CLIPS) == 46 and len({c[0] for c in CLIPS}) == 46
    for name, _what, _how, gen, post in CLIPS:
        if only and name not in only:
            continue
        d = build(outdir, name, gen, post)
        print("%-12s %5.2f s" % (name, d), flush=True)
    if not only:
        write_sources(outdir)


if __name__ == "__main__":
    main()
