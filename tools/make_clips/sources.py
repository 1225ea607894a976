"""Recordings the clips are cut from: Debian 12 packages, their files and licences.

fetch_sources.py downloads exactly these package versions with apt-get and
unpacks them; make_clips.py reads the files from that folder. Every licence
here allows redistribution of a modified file together with a
GPL-3.0-or-later program (see the licence notes in write_sources()).
"""
import os
from collections import namedtuple

# Debian package -> version the clips were made from
PACKAGES = {
    "scratch": "1.4.0.6~dfsg1-6.1",
    "tuxpaint-stamps-default": "2022.06.04-1",
    "tuxpaint-data": "1:0.9.28-sdl2-1",
    "wesnoth-1.16-data": "1:1.16.9-1",
    "warmux-data": "1:11.04.1+repack2-4",
    "lincity-ng-data": "2.9~git20150314-5",
    "tuxmath-data": "2.0.3-9",
    "tuxfootball": "0.3.1-7",
    "csmash-data": "0.6.6-6.9",
    "gcompris-qt-data": "3.1-2",
    "sound-theme-freedesktop": "0.8-2",
}

# Files packed in Qt resource bundles: (package, bundle inside the package,
# path inside the bundle). fetch_sources.py unpacks them into <bundle>.d/.
RCC_SUFFIX = ".d"
RCC_MEMBERS = [
    ("gcompris-qt-data", "usr/share/gcompris-qt/rcc/guessnumber.rcc",
     "/gcompris/src/activities/guessnumber/resource/helicopter.wav"),
]

Source = namedtuple("Source", "package path licence holder")

_SCRATCH = "usr/share/scratch/Media/Sounds/"
_WESNOTH = "usr/share/games/wesnoth/1.16/data/core/sounds/"
_STAMPS = "usr/share/tuxpaint/stamps/"
_WARMUX = "usr/share/games/warmux/sound/default/"
_LINCITY = "usr/share/games/lincity-ng/sounds/"
_MIT = "2011 Massachusetts Institute of Technology (Scratch 1.4 media library)"
_WESNOTH_HOLDER = "2003-2009 David White and the Battle for Wesnoth contributors"
_TUXPAINT = "2002-2022 Bill Kendrick and the Tux Paint contributors"
_WARMUX_HOLDER = "2001-2011 the WarMUX (Wormux) team and contributors"
_LINCITY_HOLDER = "1995-2015 I J Peters, Greg Sharp, Corey Keasling and the LinCity-NG contributors"


def _scratch(f):
    return Source("scratch", _SCRATCH + f, "CC-BY-SA-3.0", _MIT)


def _wesnoth(f, sub=_WESNOTH):
    return Source("wesnoth-1.16-data", sub + f, "GPL-2.0-or-later", _WESNOTH_HOLDER)


def _stamp(f):
    return Source("tuxpaint-stamps-default", _STAMPS + f, "GPL-2.0-or-later", _TUXPAINT)


def _warmux(f):
    return Source("warmux-data", _WARMUX + f, "GPL-2.0-or-later", _WARMUX_HOLDER)


def _lincity(f):
    return Source("lincity-ng-data", _LINCITY + f,
                  "GPL-2.0-or-later (dual-licensed with CC-BY-SA-2.0; used under the GPL)", _LINCITY_HOLDER)


SOURCES = {
    "baby_cry": _scratch("Human/BabyCry.mp3"),
    "cough_male": _scratch("Human/Cough-male.wav"),
    "laugh_female": _scratch("Human/Laugh-female.wav"),
    "laugh_male1": _scratch("Human/Laugh-male1.wav"),
    "laugh_male2": _scratch("Human/Laugh-male2.wav"),
    "laugh_male3": _scratch("Human/Laugh-male3.mp3"),
    "party": _scratch("Human/PartyNoise.wav"),
    "scream_female": _scratch("Human/Scream-female.wav"),
    "hand_clap": _scratch("Percussion/HandClap.wav"),
    "gong": _scratch("Percussion/Gong.wav"),
    "dwarf_laugh": _wesnoth("dwarf-laugh.wav"),
    "witch_laugh": _wesnoth("witches-laugh.wav", "usr/share/games/wesnoth/1.16/data/campaigns/World_Conquest/sounds/"),
    "wail": _wesnoth("wail.wav"),
    "wail_long": _wesnoth("wail-long.wav"),
    "wail_small": _wesnoth("wail-sml.wav"),
    "female_die1": _wesnoth("human-female-die-1.ogg"),
    "female_die3": _wesnoth("human-female-die-3.ogg"),
    "female_hit1": _wesnoth("human-female-hit-1.ogg"),
    "sword": _wesnoth("sword-1.ogg"),
    "swish": _wesnoth("dagger-swish.wav"),
    "fist": _wesnoth("fist.ogg"),
    "club": _wesnoth("club.ogg"),
    "ugg": _wesnoth("ugg.wav"),
    "human_hit1": _wesnoth("human-hit-1.ogg"),
    "human_hit2": _wesnoth("human-hit-2.ogg"),
    "human_hit3": _wesnoth("human-hit-3.ogg"),
    "human_die2": _wesnoth("human-die-2.ogg"),
    "musket": _wesnoth("thunderstick.ogg"),
    "war_drums": _wesnoth("wardrums.ogg", _WESNOTH + "ambient/"),
    "dog": _stamp("animals/mammals/dogs/dog.ogg"),
    "crow": _stamp("animals/birds/crow.ogg"),
    "bat_flap": _wesnoth("bat-flapping.wav"),
    "firetruck": _stamp("vehicles/emergency/firetruck.ogg"),
    "giggle": Source("tuxpaint-data", "usr/share/tuxpaint/sounds/giggle.wav", "GPL-2.0-or-later",
                     "2002-2021 Bill Kendrick and the Tux Paint contributors"),
    "pistol": _warmux("weapons/gun.ogg"),
    "m16": _warmux("weapons/m16.ogg"),
    "cartridge": _warmux("weapons/m16_cartridge.ogg"),
    "school1": _lincity("School1.wav"),
    "cheer": Source("tuxmath-data", "usr/share/tuxmath/sounds/cheer.wav", "public domain",
                    "none (Tux Math's public-domain sound set: Sam Hart, Bill Kendrick)"),
    "tower_clock": Source("tuxmath-data", "usr/share/tuxmath/sounds/towerclock.wav", "public domain",
                          "none (Tux Math's public-domain sound set: Sam Hart, Bill Kendrick)"),
    "crowd_ooh": Source("tuxfootball", "usr/share/games/tuxfootball/sound/crowdooh.wav", "GPL-2.0-or-later",
                        "2003, 2007 Jason Wood; 2010 Christoph Brill"),
    "helicopter": Source("gcompris-qt-data", "usr/share/gcompris-qt/rcc/guessnumber.rcc" + RCC_SUFFIX +
                         "/gcompris/src/activities/guessnumber/resource/helicopter.wav", "CC-BY-3.0",
                         "fridobeck (freesound.org sound 194250), as shipped by GCompris"),
    "phone_ring": Source("sound-theme-freedesktop", "usr/share/sounds/freedesktop/stereo/phone-outgoing-calling.oga",
                         "GPL-2.0-or-later", "Damien Sandras"),
}
NUMBERS = ("one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten")
for _n in NUMBERS:
    SOURCES["count_" + _n] = Source("csmash-data", "usr/share/games/csmash/wav/%s.wav" % _n, "GPL-2.0-or-later",
                                    "2000-2004 Kanna Yoshihiro (CannonSmash)")


def path(root, key):
    """The unpacked file of SOURCES[key] under the folder fetch_sources.py filled."""
    s = SOURCES[key]
    return os.path.join(root, s.package, s.path)
