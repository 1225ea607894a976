"""Recordings the clips are cut from: Debian 12 packages, their files and licences.

fetch_sources.py downloads exactly these package versions with apt-get and
unpacks them; make_clips.py reads the files from that folder. Each
file's licence and author are read from its package's own record
(provenance.py), never written here.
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

# A recording: its Debian package, its path in the unpacked package, its path
# in the package's source tree (what the per-file records name), which record
# gives its licence (provenance.py) and, for a "statement" record, the
# (licence, holder, sentences quoted from debian/copyright that say so).
Source = namedtuple("Source", "package path upstream record statement", defaults=(None,))

_SCRATCH = "usr/share/scratch/"
_WESNOTH = "usr/share/games/wesnoth/1.16/"
_WARMUX = "usr/share/games/warmux/"
_ANY_LATER_GPL = "either version 2 of the License, or (at your option) any later version"
_WARMUX_SAYS = ("GPL-2+", "2001-2011 the WarMUX (Wormux) team and contributors",
                ("Copyright (c) 2001-2011:", "and WarMUX contributors (see data/authors.xml)", _ANY_LATER_GPL))
_CSMASH_SAYS = ("GPL-2+", "2000-2004 Kanna Yoshihiro (CannonSmash)",
                ("CannonSmash Copyright (C) 2000, 2001, 2002, 2003, 2004 Kanna Yoshihiro", _ANY_LATER_GPL))


def _scratch(f):
    return Source("scratch", _SCRATCH + "Media/Sounds/" + f, "Media/Sounds/" + f, "dep5")


def _wesnoth(f, sub="data/core/sounds/"):
    return Source("wesnoth-1.16-data", _WESNOTH + sub + f, sub + f, "wesnoth-csv")


def _warmux(f):
    return Source("warmux-data", _WARMUX + "sound/default/" + f, "data/sound/default/" + f, "statement",
                  _WARMUX_SAYS)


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
    "dog1": _scratch("Animal/Dog1.wav"),
    "dog2": _scratch("Animal/Dog2.wav"),
    "dwarf_laugh": _wesnoth("dwarf-laugh.wav"),
    "witch_laugh": _wesnoth("witches-laugh.wav", "data/campaigns/World_Conquest/sounds/"),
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
    "war_drums": _wesnoth("wardrums.ogg", "data/core/sounds/ambient/"),
    "bat_flap": _wesnoth("bat-flapping.wav"),
    "firetruck": Source("tuxpaint-stamps-default", "usr/share/tuxpaint/stamps/vehicles/emergency/firetruck.ogg",
                        "stamps/vehicles/emergency/firetruck.ogg", "dep5"),
    "giggle": Source("tuxpaint-data", "usr/share/tuxpaint/sounds/giggle.wav", "data/sounds/giggle.wav", "dep5"),
    "pistol": _warmux("weapons/gun.ogg"),
    "m16": _warmux("weapons/m16.ogg"),
    "cartridge": _warmux("weapons/m16_cartridge.ogg"),
    "school1": Source("lincity-ng-data", "usr/share/games/lincity-ng/sounds/School1.wav",
                      "data/sounds/School1.wav", "dep5"),
    "cheer": Source("tuxmath-data", "usr/share/tuxmath/sounds/cheer.wav", "data/sounds/cheer.wav", "dep5"),
    "tower_clock": Source("tuxmath-data", "usr/share/tuxmath/sounds/towerclock.wav", "data/sounds/towerclock.wav",
                          "dep5"),
    "crowd_ooh": Source("tuxfootball", "usr/share/games/tuxfootball/sound/crowdooh.wav", "data/sound/crowdooh.wav",
                        "dep5"),
    "helicopter": Source("gcompris-qt-data", "usr/share/gcompris-qt/rcc/guessnumber.rcc" + RCC_SUFFIX +
                         "/gcompris/src/activities/guessnumber/resource/helicopter.wav",
                         "src/activities/guessnumber/resource/helicopter.wav", "dep5"),
    "phone_ring": Source("sound-theme-freedesktop", "usr/share/sounds/freedesktop/stereo/phone-outgoing-calling.oga",
                         "stereo/phone-outgoing-calling.oga", "dep5"),
}
NUMBERS = ("one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten")
for _n in NUMBERS:
    SOURCES["count_" + _n] = Source("csmash-data", "usr/share/games/csmash/wav/%s.wav" % _n, "wav/%s.wav" % _n,
                                    "statement", _CSMASH_SAYS)


def path(root, key):
    """The unpacked file of SOURCES[key] under the folder fetch_sources.py filled."""
    s = SOURCES[key]
    return os.path.join(root, s.package, s.path)
