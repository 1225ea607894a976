#!/usr/bin/env bash
# Builds the audio benchmark optimised and runs it against the real output
# (a private PulseAudio daemon from tools/test-session.sh), then compares the
# decode speed with the mpg123 program's on the same file. Prints medians.
#
#   bench/run-audio-bench.sh [plays]
#
# RAVELKO_BENCH_BUILD names the build folder (default build-bench); it is
# configured with CMAKE_BUILD_TYPE=Release unless it already exists.
set -euo pipefail

source "$(dirname "$0")/build-bench.sh" audio_bench
plays=${1:-1000}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A long clip for decode speed and CPU share: 30 s of a sweep, as the
# fixtures are, at the bit rate of a typical effect clip.
sox -n -r 44100 -c 2 -b 16 "$tmp/long.wav" synth 30 sine 200-2000 vol 0.5
lame --quiet -b 128 "$tmp/long.wav" "$tmp/long.mp3"
short=$root/tests/fixtures/audio/cbr_44k_stereo_a.mp3

"$root/tools/test-session.sh" -- "$build/bin/audio_bench" "$short" "$tmp/long.mp3" "$plays" \
  | tee "$tmp/figures"

# mpg123 -t decodes without output; its own wall time, median of seven.
audio_seconds=30
times=()
for _ in 1 2 3 4 5 6 7; do
  start=$(date +%s%N)
  mpg123 -q -t "$tmp/long.mp3"
  times+=($(( $(date +%s%N) - start )))
done
median_ns=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 4p)
awk -v ns="$median_ns" -v secs="$audio_seconds" '
  /^decode_x_realtime/ { ours = $2 }
  END {
    theirs = secs / (ns / 1e9)
    printf "mpg123_t_x_realtime %.1f\n", theirs
    printf "decode_ratio_vs_mpg123 %.2f\n", ours / theirs
  }' "$tmp/figures"
