#!/bin/sh
# Regenerates the 46 effect-board clips and their SOURCES.md in assets/clips/.
#
#   tools/make_clips/make_all.sh            # all clips (about half a minute)
#   tools/make_clips/make_all.sh 狗叫 鼓声   # only these (file names without .mp3)
#
# Needs: python3 (standard library only), sox, espeak-ng (voices cmn, en-us), lame.
# The output is deterministic: every random source is seeded and sox runs with -R.
# How each clip is made and its licence: assets/clips/SOURCES.md.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../assets/clips"
mkdir -p "$out"
for tool in python3 sox espeak-ng lame; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
export PYTHONDONTWRITEBYTECODE=1
exec python3 "$here/make_clips.py" "$out" "$@"
