"""Spoken Mandarin from espeak-ng, refused unless espeak-ng reads it as Mandarin.

Debian 12's espeak-ng (1.51) has two Mandarin voices. "cmn" turns each
character into pinyin with a tone digit and then reads that with English rules:
its phoneme line switches to "(en)" and says "zoo-uh four ... dian three".
"cmn-latn-pinyin" reads the same pinyin as Mandarin syllables with their tones
(做人要厚道点: ts'uo51 z.'@35n j'Au51 X'ou51 t'Au51 t'iE214n). A voice that
switches language in the middle of a Chinese phrase makes gibberish, so every
Chinese run of a phrase is traced first and the clip is not made when the
trace switches. A Latin word inside a phrase (the program's name) is spoken by
an English voice on purpose, as its own piece.
"""
import re
import subprocess

import dsp
from dsp import SR

VOICE = "cmn-latn-pinyin"
LATIN_VOICE = "en-us"

# espeak-ng marks a change of language on the phoneme line as "(en)", "(cmn)"
_SWITCH = re.compile(r"\(([a-z]{2,3}(?:-[A-Za-z0-9]+)*)\)")
_LATIN = re.compile(r"[A-Za-z]+")


def phonemes(text, voice=VOICE):
    """The phoneme line espeak-ng's trace (-X) ends with, without the rule lines."""
    out = subprocess.run(["espeak-ng", "-v", voice, "-x", "-q", text], check=True,
                         capture_output=True, text=True).stdout
    return " ".join(out.split())


def switches(text, voice=VOICE):
    """The languages the voice switches to while reading text; [] when it stays."""
    return _SWITCH.findall(phonemes(text, voice))


def check_mandarin(text, voice=VOICE):
    """Raises ValueError when voice does not read the Chinese text as Mandarin."""
    found = switches(text, voice)
    if found:
        raise ValueError("espeak-ng voice %s switches to %s reading %r: %s"
                         % (voice, ", ".join(dict.fromkeys(found)), text, phonemes(text, voice)))


def pieces(text):
    """[(piece, is_latin)]: the phrase cut where Latin words begin and end."""
    out = []
    at = 0
    for m in _LATIN.finditer(text):
        if text[at:m.start()].strip():
            out.append((text[at:m.start()].strip(), False))
        out.append((m.group(), True))
        at = m.end()
    if text[at:].strip():
        out.append((text[at:].strip(), False))
    return out


def speak(text, wav, speed=150, pitch=50, amp=150, extra=()):
    """The phrase as a 44.1 kHz list of floats; wav is a scratch file name."""
    out = []
    for piece, latin in pieces(text):
        voice = LATIN_VOICE if latin else VOICE
        if not latin:
            check_mandarin(piece, voice)
        raw = wav + ".raw.wav"
        subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch), "-a", str(amp),
                        "-w", raw, piece], check=True)
        subprocess.run(["sox", "-R", raw, wav, "gain", "-6", "rate", str(SR)] + list(extra), check=True)
        x, sr = dsp.read_wav(wav)
        assert sr == SR
        out += x
    return out
