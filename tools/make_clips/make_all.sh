#!/bin/sh
# Regenerates the 46 effect-board clips and their SOURCES.md in assets/clips/.
#
#   tools/make_clips/make_all.sh            # all clips (a minute or two)
#   tools/make_clips/make_all.sh 狗叫 鼓声   # only these (file names without .mp3)
#
# Most clips are cut from recordings in Debian packages. Those packages are
# downloaded (about 500 MB, apt-get download, nothing installed) and unpacked
# by fetch_sources.py into $RAVELKO_CLIP_SOURCES (default: a folder under
# ${TMPDIR:-/tmp}) the first time; later runs reuse it. Run by hand, never by
# the tests.
# Needs: python3 (standard library only), apt-get, dpkg-deb, ffmpeg, sox,
# espeak-ng (voices cmn-latn-pinyin, en-us), lame.
# The output is deterministic: the package versions are pinned, every random
# source is seeded and sox runs with -R.
# How each clip is made and its licence: assets/clips/SOURCES.md.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../assets/clips"
sources="${RAVELKO_CLIP_SOURCES:-${TMPDIR:-/tmp}/ravelko-clip-sources}"
mkdir -p "$out"
for tool in python3 apt-get dpkg-deb ffmpeg sox espeak-ng lame; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
export PYTHONDONTWRITEBYTECODE=1
python3 "$here/fetch_sources.py" "$sources" >/dev/null
exec python3 "$here/make_clips.py" "$out" "$sources" "$@"
