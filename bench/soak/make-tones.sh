#!/usr/bin/env bash
# Makes the soak's test tones: one steady sine per clip, each of its own
# frequency, so that a recording shows which clip sounded and whether two ever
# sounded together. The outputs are committed; run again only to change them.
# Needs sox and lame.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/tones
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
for hz in 600 1000 1500 2200 3100; do
  sox -n -r 44100 -c 1 -b 16 "$tmp/$hz.wav" synth 1.5 sine "$hz" vol 0.5
  lame --quiet --noreplaygain -b 64 "$tmp/$hz.wav" "$out/tone-$hz.mp3"
done
