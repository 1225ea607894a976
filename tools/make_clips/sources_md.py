"""Writes assets/clips/SOURCES.md: where every clip comes from and under which licence.

check_clips.py reads the table back: one row per clip, with its source and
licence filled in.
"""
import os

import sources

OWN = "GPL-3.0-or-later (the project's own work)"
OWN_HOLDER = "the Ravelko authors"
ESPEAK = "speech made with espeak-ng (its output is not covered by espeak-ng's licence)"
COLUMNS = ["File", "What it is", "Source", "Licence", "Copyright holder", "What was done"]

HEADER = """# Effect clips: sources and licences

The clips are made by `tools/make_clips/make_all.sh`: {recorded} of them are cut
from recordings that Debian 12 packages ship (game and education data), the
other {made} are synthesised by the scripts in tools/make_clips or spoken by
espeak-ng, where no recording with a fitting licence was found. The table
names, for every clip, the Debian package and its version, the file inside the
package, the file's licence and copyright holder (as the package's
`/usr/share/doc/<package>/copyright` states them), and what was done to it.
`tools/make_clips/fetch_sources.py` downloads exactly those package versions
with `apt-get download` and unpacks them; regenerating gives identical files.

Every clip then went through the same finish: leading silence cut (decoded as
libmpg123 does, gapless, every clip reaches 5 % of its peak within 10 ms),
trailing silence cut, length capped at {max_len} s with a fade, the maximum
momentary loudness (K-weighted RMS of the loudest 400 ms window, ITU-R BS.1770
style) set to {target} LUFS, a look-ahead limiter keeping peaks at or below
-1 dBFS (at most 6 dB of limiting, so very short impulsive clips end up a
little quieter), and encoding as MPEG-1 layer III, 44.1 kHz, mono, {kbps} kbit/s
CBR with an ID3v2.3 tag (the file name without .mp3 as TIT2 title, "Ravelko" as
TPE1). `check_clips.py` verifies format, loudness, start and this table.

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
- whip crack and gun loading: only in Hedgewars (GFDL-1.3); the whip clip
  keeps a synthesised crack and takes the man's cries from recordings;
- heartbeat: the one found (GCompris) is under the Free Art License, which is
  not GPL-compatible;
- yawn, burp, glass smashing, record scratch, the scornful "tsk... 切": no
  recording found;
- the news fanfare, the dating-show sting and the horror flute are original
  tunes (the broadcast themes they recall are not free);
- the Chinese phrases (做人要厚道点, the hotline, the copyright notice): no
  recording of them exists in the archive; espeak-ng speaks them.

## Licence notes

- **GPL-2.0-or-later** (Battle for Wesnoth, Tux Paint, WarMUX, LinCity-NG, Tux
  Football, CannonSmash, freedesktop sound theme): these files are used under
  version 3 of the GNU GPL, as their "or any later version" permits; its text
  is the project's `LICENSE`. LinCity-NG's sounds are also offered under
  CC-BY-SA-2.0; they are used here under the GPL.
- **CC-BY-SA-3.0** (Scratch 1.4 media library): "Sounds from the Scratch 1.4
  media library, copyright 2011 Massachusetts Institute of Technology, licensed
  under the Creative Commons Attribution-ShareAlike 3.0 licence
  (https://creativecommons.org/licenses/by-sa/3.0/); cut, mixed, pitch-shifted
  and loudness-normalised for Ravelko." The clips made from them are offered
  under the same licence (ShareAlike). CC-BY-SA-3.0 section 4(b) allows an
  adaptation to be licensed under CC-BY-SA-4.0, which Creative Commons declares
  one-way compatible with GPL version 3, so these clips may also be
  redistributed with the project under GPL-3.0-or-later.
- **CC-BY-3.0** (the helicopter, shipped by GCompris): "Helicopter" by
  fridobeck, freesound.org sound 194250, licensed under the Creative Commons
  Attribution 3.0 licence (https://creativecommons.org/licenses/by/3.0/);
  repeated and faded in for Ravelko.
- **Public domain** (Tux Math's sound set): the package states that its short
  sounds were made by Sam Hart or Bill Kendrick or taken from a public-domain
  collection, and are in the public domain.
- **espeak-ng speech**: espeak-ng is GPL-3.0-or-later; the speech it outputs is
  not covered by that licence and is treated as the project's own work.
- A clip that mixes several sources carries each of their licences and
  credits; every combination above may be redistributed under
  GPL-3.0-or-later.
"""


def _cell(text):
    return text.replace("|", "/")


def row(name, what, how, post, keys):
    done = how + ("; sox " + post if post else "")
    if keys:
        used = [sources.SOURCES[k] for k in dict.fromkeys(keys)]
        by_package = {}
        for s in used:
            by_package.setdefault(s.package, []).append(
                "/" + s.path.replace(sources.RCC_SUFFIX + "/", " (in that Qt resource bundle) /"))
        src = "; ".join("`%s` %s: %s" % (p, sources.PACKAGES[p], ", ".join(files))
                        for p, files in by_package.items())
        lic = "; ".join(dict.fromkeys(s.licence for s in used))
        holder = "; ".join(dict.fromkeys(s.holder for s in used))
        if "synthes" in how or "espeak" in how:
            src += "; the rest made here"
            lic += "; " + (ESPEAK if "espeak" in how else OWN)
            holder += "; " + OWN_HOLDER
    else:
        src = "none: made by tools/make_clips"
        lic = OWN + ("; " + ESPEAK if "espeak" in how else "")
        holder = OWN_HOLDER
    return "| " + " | ".join(_cell(c) for c in (name + ".mp3", what, src, lic, holder, done)) + " |"


def write(outdir, clips, max_len, target_db, kbps):
    recorded = sum(1 for c in clips if c[5])
    lines = [HEADER.format(recorded=recorded, made=len(clips) - recorded, max_len=max_len,
                           target=int(target_db), kbps=kbps),
             "| " + " | ".join(COLUMNS) + " |",
             "|" + "---|" * len(COLUMNS)]
    for name, what, how, _gen, post, keys in clips:
        lines.append(row(name, what, how, post, keys))
    lines.append(NOTES)
    with open(os.path.join(outdir, "SOURCES.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
