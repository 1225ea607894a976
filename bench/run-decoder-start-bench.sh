#!/usr/bin/env bash
# Builds the decoder start benchmark optimised and runs it on the same
# sweep as a 3-second and a 5-minute clip of each format (made with sox and
# ffmpeg in a temporary folder): the cost of a format before its first
# samples, and whether it grows with the clip's length.
#
#   bench/run-decoder-start-bench.sh [opens per clip]
#
# RAVELKO_BENCH_BUILD names the build folder (default build-bench); it is
# configured with CMAKE_BUILD_TYPE=Release unless it already exists.
set -euo pipefail

source "$(dirname "$0")/build-bench.sh" decoder_start_bench
opens=${1:-200}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
clips=()
for seconds in 3 300; do
  sox -n -r 44100 -c 2 -b 16 "$tmp/$seconds.wav" synth "$seconds" sine 300-900 vol 0.5
  lame --quiet -b 128 "$tmp/$seconds.wav" "$tmp/$seconds.mp3"
  ffmpeg -v error -i "$tmp/$seconds.wav" -c:a flac "$tmp/$seconds.flac"
  ffmpeg -v error -i "$tmp/$seconds.wav" -c:a libvorbis -q:a 3 "$tmp/$seconds.ogg"
  ffmpeg -v error -i "$tmp/$seconds.wav" -c:a libopus -b:a 96k "$tmp/$seconds.opus"
  clips+=("$tmp/$seconds".{mp3,wav,flac,ogg,opus})
done
"$build/bin/decoder_start_bench" "${clips[@]}" --opens "$opens" | sed "s|$tmp/||"
