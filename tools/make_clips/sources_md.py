"""Writes assets/clips/SOURCES.md: where every clip comes from and under which licence.

check_clips.py reads the table back: one row per clip, with its source and
licence filled in.
"""
import os

import provenance
import sources

OWN = "GPL-3.0-or-later"
OWN_HOLDER = "the Ravelko authors"
COLUMNS = ["File", "What it is", "Source", "Licence", "Copyright holder", "Licence record", "What was done"]

HEADER = """# Effect clips: sources and licences

The clips are made by `tools/make_clips/make_all.sh`: {recorded} of them are cut
from recordings that Debian 12 packages ship (game and education data), the
other {made} are synthesised by the scripts in tools/make_clips or are
synthetic speech from espeak-ng, where no recording with a fitting licence was
found. The table
names, for every clip, the Debian package and its version, the file inside the
package, the file's licence and author or copyright holder, the record they
are taken from (the package's own per-file record: Battle for Wesnoth's
copyrights.csv, or the package's `/usr/share/doc/<package>/copyright`), and
what was done to it.
`tools/make_clips/fetch_sources.py` downloads exactly those package versions
with `apt-get download` and unpacks them; regenerating gives identical files.

Every clip then went through the same finish: leading silence cut (decoded as
libmpg123 does, gapless, every clip reaches 5 % of its peak within 10 ms),
trailing silence cut, length capped at {max_len} s with a fade, the maximum
momentary loudness (K-weighted RMS of the loudest 400 ms window, ITU-R BS.1770
style) set to {target} LUFS, a look-ahead limiter keeping peaks at or below
-1 dBFS (at most 6 dB of limiting, so very short impulsive clips end up a
little quieter), and encoding as MPEG-1 layer III, 44.1 kHz, mono, {kbps} kbit/s
CBR with an ID3v2.3 tag: the file name without .mp3 as TIT2 title, the
"Copyright holder" cell below as TPE1 (artist) and the "Licence" cell as TCOP.
`check_clips.py` verifies format, loudness, start, the tags and this table.

"synthesis" means the sound is computed by the scripts in tools/make_clips
(formant voice model, filtered noise, decaying partials, oscillators); "sox"
names the sox effects applied (reverb, pitch, tempo, tremolo).
"""

NOTES = """
## Why some clips stay synthesised

The packages searched (game and education data: Battle for Wesnoth, Tux Paint,
Scratch, WarMUX, Hedgewars, Frozen Bubble, Foobillard++, GCompris, Tux Math,
Tux Typing, Tux Football, LinCity-NG, OpenArena, Pingus, freeciv, CannonSmash,
KDE games and more) hold no usable recording with a licence that can go with a
GPL-3.0-or-later program for these:

- kisses: the only kiss found (Hedgewars) is under the GFDL-1.3, which cannot
  be relicensed under the GPL;
- snoring: the only snore found (Frozen Bubble) is GPL-2.0 only, without "or
  any later version";
- the crow's caws: the only crow found (Tux Paint's stamps) came to Tux Paint
  from Childsplay under "the GPL" with no version stated, so the caws are
  synthesised; the wing beats after them are recorded (Battle for Wesnoth);
- whip crack and gun loading: only in Hedgewars (GFDL-1.3); the whip clip
  keeps a synthesised crack and takes the man's cries from recordings;
- heartbeat: the one found (GCompris) is under the Free Art License, which is
  not GPL-compatible;
- yawn, burp, glass smashing, record scratch, the scornful "tsk... 切": no
  recording found;
- the news fanfare, the dating-show sting and the horror flute are original
  tunes (the broadcast themes they recall are not free);
- the Chinese phrases (做人要厚道点, the hotline, the copyright notice, the
  sneer's "切"): no recording of them exists in the archive. They are
  synthetic speech: espeak-ng's `cmn-latn-pinyin` voice reads them as
  Mandarin syllables with their tones (the generator refuses a phrase whose
  phoneme trace switches to another language, as the `cmn` voice's does), and
  the name "Ravelko" is read by its `en-us` voice.

## Licence notes

The full text of every licence named here is in `assets/licences/` and goes
with every copy of the clips (`share/doc/ravelko/` once installed).

- **GPL-2.0-or-later** (Battle for Wesnoth, Tux Paint, WarMUX, LinCity-NG, Tux
  Football, CannonSmash, freedesktop sound theme): these files, and the clips
  made from them, may be redistributed under version 2 of the GNU GPL or any
  later version; with Ravelko they go under version 3.
- **CC-BY-SA-3.0** (the Scratch 1.4 media library, including the dog's barks):
  "Sounds from the Scratch 1.4 media library, copyright 2011 Massachusetts
  Institute of Technology, licensed under the Creative Commons
  Attribution-ShareAlike 3.0 licence
  (https://creativecommons.org/licenses/by-sa/3.0/); cut, mixed,
  pitch-shifted and loudness-normalised for Ravelko." The clips made from
  them are offered under the same licence (ShareAlike). They are shipped
  beside the program as separate works, not relicensed under the GPL.
- **CC-BY-SA-4.0** (邪恶的笑, from Battle for Wesnoth's World Conquest
  campaign, author unknown): "witches-laugh.wav, licensed under the Creative
  Commons Attribution-ShareAlike 4.0 licence
  (https://creativecommons.org/licenses/by-sa/4.0/); cut to 2.4 s, reverb
  added and loudness-normalised for Ravelko." The clip is offered under the
  same licence.
- **CC-BY-3.0** (the helicopter, shipped by GCompris): "Helicopter" by
  fridobeck, freesound.org sound 194250, licensed under the Creative Commons
  Attribution 3.0 licence (https://creativecommons.org/licenses/by/3.0/);
  repeated and faded in for Ravelko.
- **Public domain** (Tux Math's sound set): the package states that its
  sounds are in the public domain.
- **GPL-3.0-or-later** (the project's own work: the synthesised sounds and the
  espeak-ng speech, whose output espeak-ng's own licence does not cover).
- A clip that mixes several sources carries each of their licences and
  credits, and may be redistributed on the terms of each of them.
"""


def _cell(text):
    return text.replace("|", "/")


def credit(root, how, keys):
    """(source, licence, holder, record) cells of a clip made `how` from the recordings `keys`."""
    used = [(sources.SOURCES[k], provenance.of(root, k)) for k in dict.fromkeys(keys)]
    by_package = {}
    for s, _p in used:
        by_package.setdefault(s.package, []).append(
            "/" + s.path.replace(sources.RCC_SUFFIX + "/", " (in that Qt resource bundle) /"))
    src = "; ".join("`%s` %s: %s" % (p, sources.PACKAGES[p], ", ".join(files))
                    for p, files in by_package.items())
    licences = [p.licence for _s, p in used]
    holders = [p.holder for _s, p in used]
    records = [p.record for _s, p in used]
    if not keys:
        src = "none: made by tools/make_clips"
    elif "synthes" in how or "espeak" in how:
        src += "; the rest made here"
    if not keys or "synthes" in how or "espeak" in how:
        licences.append(OWN)
        holders.append(OWN_HOLDER)
        records.append("the project's own work")
    return (_cell(src),) + tuple(_cell("; ".join(dict.fromkeys(c))) for c in (licences, holders, records))


def row(root, name, what, how, post, keys):
    done = how + ("; sox " + post if post else "")
    src, lic, holder, record = credit(root, how, keys)
    return "| " + " | ".join((_cell(name + ".mp3"), _cell(what), src, lic, holder, record, _cell(done))) + " |"


def write(outdir, root, clips, max_len, target_db, kbps):
    recorded = sum(1 for c in clips if c[5])
    lines = [HEADER.format(recorded=recorded, made=len(clips) - recorded, max_len=max_len,
                           target=int(target_db), kbps=kbps),
             "| " + " | ".join(COLUMNS) + " |",
             "|" + "---|" * len(COLUMNS)]
    for name, what, how, _gen, post, keys in clips:
        lines.append(row(root, name, what, how, post, keys))
    lines.append(NOTES)
    with open(os.path.join(outdir, "SOURCES.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
