#!/usr/bin/env python3
"""Build the 46 effect-board clips into assets/clips/ (see make_all.sh).

Usage: make_clips.py OUTDIR SOURCES [NAME ...]
  SOURCES is the folder fetch_sources.py filled with the unpacked packages.
  With names (file names without ".mp3"), only those clips are rebuilt;
  without, also OUTDIR/SOURCES.md and, beside OUTDIR, licences/ with the full
  text of every licence the clips carry (licence_texts.py).

Pipeline for every clip:
  1. a generator makes mono 44.1 kHz: recordings.py cuts and mixes recordings
     from Debian packages (sources.py), effects.py synthesises, espeak-ng speaks;
  2. optional sox post effects (reverb, echo, EQ) with sox -R (repeatable);
  3. leading silence is cut (first sample above 2 % of the peak, minus 1 ms;
     where a recording then takes more than 8 ms to reach 6 % of the peak, from
     there), trailing silence cut, length capped at 3.5 s with a fade;
  4. loudness: the maximum momentary loudness (K-weighted RMS of the loudest
     400 ms window, as in ITU-R BS.1770) is set to -16 LUFS (allowing at most
     6 dB of peak reduction), then a look-ahead gain limiter keeps peaks under
     -1 dBFS;
  5. lame: MPEG-1 layer III, 44.1 kHz, 96 kbit/s CBR, mono (its Info frame
     carries the encoder delay, so gapless decoders start on sound);
  6. an ID3v2.3 tag is prepended: TIT2 (title), TPE1 (the authors) and TCOP
     (the licences), UTF-16, as SOURCES.md's row for the clip names them.
The package versions are pinned and everything is seeded, so the output is
byte-identical from run to run.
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
import licence_texts  # noqa: E402
import recordings as rec  # noqa: E402
import sources  # noqa: E402
import sources_md  # noqa: E402
import speech  # noqa: E402
from dsp import SR  # noqa: E402

TMP = tempfile.mkdtemp(prefix="make_clips_")
atexit.register(shutil.rmtree, TMP, True)


def speak(text, speed=150, pitch=50, amp=150, extra=()):
    """Mandarin speech (speech.py) to a 44.1 kHz list of floats."""
    return speech.speak(text, os.path.join(TMP, "say.wav"), speed, pitch, amp, extra)


# The spoken phrases, each checked to be read as Mandarin (speech.py)
NOTICE = "本软件音效由 Ravelko 制作"
DECENT = "做人要厚道点"
HOTLINE = "喂，精神病热线"
SNEER = "切"
SPOKEN = (DECENT, NOTICE, HOTLINE, SNEER)


def copyright_notice():
    return speak(NOTICE, speed=220)


def be_decent():
    return speak(DECENT, speed=150, pitch=45)


def sneer_full():
    out = fx.sneer()
    qie = speak(SNEER, speed=90, pitch=25)
    dsp.mix(out, dsp.scale(qie, 1.2), 1.0)
    return out


def whip():
    """Synthesised cracks, each answered by a man's recorded cry of pain."""
    out = fx.whip_cracks()
    dsp.mix(out, dsp.normalize(rec.rec("human_hit2"), 0.5), 0.2, 1.0)
    dsp.mix(out, dsp.normalize(rec.rec("human_die2"), 0.5), 1.57, 1.0)
    return out


def crow():
    """Synthesised caws (no crow recording with a known licence was found), then
    the recorded wing beats of a bat, lowered, as the bird flies off."""
    out = fx.crow_caws()
    flap = rec.rec("bat_flap", sox="pitch -500")
    end = len(out) / SR
    dsp.mix(out, flap, end - 0.15, 0.6)
    dsp.mix(out, flap, end + 0.3, 0.4)
    return out


def hotline_ring():
    # the phrase said into a telephone after a short ring of a recorded calling tone
    out = dsp.normalize(dsp.fade(rec.rec("phone_ring", 0.0, 0.6), 0.0, 0.03), 0.25)
    v = speak(HOTLINE, speed=185, pitch=55)
    v = dsp.biquad(dsp.biquad(v, "hp", 300, 0.7), "lp", 3400, 0.7)
    dsp.mix(out, dsp.normalize(v, 0.9), 0.7, 1.0)
    return out


# file name (without .mp3), what it is, how it was made, generator, sox post
# effects, recordings used (keys of sources.SOURCES; none: made here)
CLIPS = [
    ("手枪声音", "pistol shot", "used whole", rec.cut("pistol"), "", ("pistol",)),
    ("Belmor笑声", "a man's hearty laugh (ha-ha-ha)", "used whole", rec.cut("dwarf_laugh"), "", ("dwarf_laugh",)),
    ("女人呻吟声", "a woman moaning twice", "two moans, slowed (sox tempo) and the first lowered (sox pitch)",
     rec.moan, "reverb 20", ("female_die3", "female_die1")),
    ("亲嘴声(敷衍)", "a quick perfunctory kiss ('mwah')", "synthesis: lip smack + formant voice", fx.kiss_quick,
     "reverb 10", ()),
    ("亲嘴声(女)", "a woman's kisses", "synthesis: lip smacks + female formant voice", fx.kiss_female,
     "reverb 10", ()),
    ("乌鸦飞过", "crow cawing, then wing beats as it flies off",
     "synthesis: four hoarse formant-voice caws; recorded wing beats lowered (sox pitch -500) and laid after "
     "them", crow, "reverb 30 50 60", ("bat_flap",)),
    ("群众笑声", "crowd laughter", "seven recorded laughs (two of them pitch-shifted) staggered over 1.8 s "
     "on a bed of recorded party murmur", rec.crowd_laugh, "reverb 40 50 70",
     ("laugh_male2", "laugh_female", "laugh_male1", "dwarf_laugh", "laugh_male3", "party")),
    ("群斗剑击", "sword fight: blades clashing, swishes, grunts",
     "the recorded clash at three pitches (sox pitch) repeated at random intervals with swishes and two grunts",
     rec.sword_fight, "reverb 30 50 50", ("sword", "swish", "ugg", "human_hit2")),
    ("救护车", "emergency-vehicle siren wailing", "cut from 0.25 s to 4.55 s (the siren, before the engine)",
     rec.cut("firetruck", 0.25, 4.3), "", ("firetruck",)),
    ("敲钟声", "bell struck twice", "the recorded bell laid twice, 1.5 s apart", rec.church_bell,
     "reverb 40 50 80", ("tower_clock",)),
    ("敲锣声音", "gong", "first 4 s", rec.cut("gong", 0.0, 4.0), "", ("gong",)),
    ("男人咳嗽声", "man coughing", "the recorded cough twice, the second a little lower (sox pitch -60)", rec.cough,
     "", ("cough_male",)),
    ("开枪", "a musket shot echoing", "used whole", rec.cut("musket"), "", ("musket",)),
    ("轻微掌声", "light applause (five people)",
     "one recorded hand clap at five pitches (sox pitch), sequenced for 5 clappers with their own tempo and timing",
     rec.light_applause, "reverb 30 50 60", ("hand_clap",)),
    ("精神病热线", "spoken: \"喂，精神病热线\" (hello, mental hotline) after a phone ring",
     "0.6 s of the recorded calling tone, then espeak-ng cmn-latn-pinyin (Mandarin) through a telephone band-pass", hotline_ring, "",
     ("phone_ring",)),
    ("贱笑", "sly snickering laugh", "used whole", rec.cut("laugh_male3"), "", ("laugh_male3",)),
    ("给枪上膛", "gun being loaded: magazine and slide clicks", "synthesis: metallic clicks + slide noise",
     fx.gun_load, "reverb 15", ()),
    ("鬼叫声(男)", "male ghost wail", "two ghost wails lowered (sox pitch -400, -600) with reverb",
     lambda: rec.ghost(True), "reverb 80 50 100 0 20 tremolo 5 20", ("wail_long", "wail")),
    ("鼓声", "war drums", "first 3.6 s", rec.cut("war_drums", 0.0, 3.6), "", ("war_drums",)),
    ("狗叫", "dog barking three times", "two recorded barks laid three times, 0.3-0.4 s apart, the last "
     "lowered (sox pitch -80)", rec.barking, "", ("dog1", "dog2")),
    ("激烈掌声", "intense applause (large crowd)",
     "one recorded hand clap sequenced for 30 clappers at five pitches, over recorded crowd cheering",
     rec.intense_applause, "reverb 40 50 70", ("hand_clap", "cheer")),
    ("非诚勿扰亮灯", "dating-show light-up sting", "synthesis: whoosh, bell glissando, bright chord",
     fx.dating_sting, "reverb 40 50 70", ()),
    ("打架现场声音", "fight scene: punches, a club blow, cries and grunts",
     "ten recorded hits and cries laid over 2.5 s", rec.fight, "reverb 25",
     ("fist", "human_hit1", "club", "ugg", "human_hit3", "human_die2")),
    ("打呼噜", "snoring", "synthesis: low rattling formant voice + exhale noise", fx.snore, "", ()),
    ("鞭打男人", "whip cracks and a man's cries",
     "synthesis (swish + crack) for the whip; two recorded cries of pain", whip, "reverb 25",
     ("human_hit2", "human_die2")),
    ("婴儿笑声", "a child giggling", "used whole", rec.cut("giggle"), "", ("giggle",)),
    ("直升飞机", "helicopter approaching",
     "the rotor loop laid four times over its own end fade, rising in level, cut at 3.2 s", rec.helicopter, "",
     ("helicopter",)),
    ("尖叫声", "woman screaming", "used whole", rec.cut("scream_female"), "reverb 30", ("scream_female",)),
    ("搓碟", "DJ record scratch", "synthesis: voice/saw source read back and forth (own code)", fx.scratch, "", ()),
    ("做人要厚道点", "spoken: \"做人要厚道点\" (be decent)", "espeak-ng cmn-latn-pinyin (Mandarin)", be_decent, "", ()),
    ("砸玻璃声音", "glass smashing", "synthesis: impact + noise crash + many shard rings", fx.glass_break,
     "reverb 20", ()),
    ("英文正数", "counting in English: one to ten",
     "the ten recorded numbers trimmed, sped up (sox tempo 1.35) and read in a row",
     rec.counting, "", tuple("count_" + n for n in sources.NUMBERS)),
    ("鄙视声音", "scornful 'tsk tsk, hmph... 切'", "synthesis (clicks, nasal hmph) + espeak-ng cmn-latn-pinyin \"切\"",
     sneer_full, "", ()),
    ("打饱嗝声", "burp", "synthesis: very low rough formant voice", fx.burp, "", ()),
    ("欢呼掌声", "cheering applause: a crowd cheering and clapping",
     "recorded crowd cheer, with one recorded hand clap sequenced for 18 clappers underneath",
     rec.cheer_applause, "reverb 30 50 60", ("cheer", "hand_clap")),
    ("哈欠声", "yawn", "synthesis: breathy formant voice, falling pitch", fx.yawn, "", ()),
    ("鬼叫声(女)", "female ghost wail", "three ghost wails raised (sox pitch 200-400) with reverb",
     lambda: rec.ghost(False), "reverb 80 50 100 0 20 tremolo 5 20", ("wail", "wail_small", "wail_long")),
    ("机枪扫射", "machine-gun burst", "the recorded rifle shot repeated 22 times at 11 a second, two casing "
     "tinkles", rec.machine_gun, "reverb 30 50 60", ("m16", "cartridge")),
    ("新闻联播", "evening-news style opening fanfare (original tune)",
     "synthesis: brass chords, bells, timpani", fx.news_jingle, "reverb 40 50 70", ()),
    ("心跳声", "heartbeat (lub-dub, 72 bpm)", "synthesis: low pitched thumps", fx.heartbeat, "", ()),
    ("邪恶的笑", "evil cackling laugh", "first 2.4 s", rec.cut("witch_laugh", 0.0, 2.4), "reverb 40 50 60",
     ("witch_laugh",)),
    ("恐怖笛声", "eerie horror flute", "synthesis: breathy sine flute, minor-second line", fx.horror_flute,
     "reverb 80 50 100", ()),
    ("小孩叫声", "children shouting in a schoolyard", "3.6 s from 0.1 s", rec.cut("school1", 0.1, 3.6), "",
     ("school1",)),
    ("小孩哭声", "baby crying", "used whole", rec.cut("baby_cry"), "", ("baby_cry",)),
    ("惊呼声", "a crowd's surprised 'oooh!'", "used whole", rec.cut("crowd_ooh"), "", ("crowd_ooh",)),
    ("版权", "spoken copyright notice \"本软件音效由 Ravelko 制作\"", "espeak-ng cmn-latn-pinyin (Mandarin), the name by en-us", copyright_notice, "", ()),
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
    # a recording may rise slowly out of its noise floor: start it where it is
    # clearly heard, so that it sounds within 10 ms of the first sample
    heard = next(i for i, v in enumerate(x) if abs(v) > 0.06 * p)
    if heard - start > int(0.008 * SR):
        start = heard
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


def id3v23(title, artist, licence):
    def text_frame(fid, s):
        body = b"\x01" + "\ufeff".encode("utf-16-le") + s.encode("utf-16-le") + b"\x00\x00"
        return fid.encode("ascii") + struct.pack(">I", len(body)) + b"\x00\x00" + body

    frames = text_frame("TIT2", title) + text_frame("TPE1", artist) + text_frame("TCOP", licence)
    size = len(frames)
    ss = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\x00\x00" + ss + frames


def build(outdir, name, gen, post, artist, licence):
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
        f.write(id3v23(name, artist, licence) + data)
    return len(x) / SR


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    outdir, rec.ROOT = sys.argv[1], os.path.abspath(sys.argv[2])
    atexit.register(rec.cleanup)
    only = set(sys.argv[3:])
    os.makedirs(outdir, exist_ok=True)
    assert len(CLIPS) == 46 and len({c[0] for c in CLIPS}) == 46
    for name, _what, how, gen, post, keys in CLIPS:
        if only and name not in only:
            continue
        _src, licence, holder, _record = sources_md.credit(rec.ROOT, how, keys)
        d = build(outdir, name, gen, post, holder, licence)
        print("%-12s %5.2f s" % (name, d), flush=True)
    if not only:
        sources_md.write(outdir, rec.ROOT, CLIPS, MAX_LEN, TARGET_DB, KBPS)
        licences = {lic for _n, _w, how, _g, _p, keys in CLIPS
                    for lic in sources_md.credit(rec.ROOT, how, keys)[1].split("; ")}
        licence_texts.write(os.path.join(outdir, "..", "licences"), rec.ROOT, licences)


if __name__ == "__main__":
    main()
