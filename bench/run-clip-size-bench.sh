#!/usr/bin/env bash
# Builds the clip-size benchmark optimised and runs it, for an MP3, a FLAC
# and an Opus clip, against the real
# output (a private PulseAudio daemon from tools/test-session.sh). Needs
# about 1 GB free in the temporary folder for the largest clip.
#
#   bench/run-clip-size-bench.sh [plays per size]
#
# RAVELKO_BENCH_BUILD names the build folder (default build-bench); it is
# configured with CMAKE_BUILD_TYPE=Release unless it already exists.
set -euo pipefail

source "$(dirname "$0")/build-bench.sh" clip_size_bench
plays=${1:-20}
for clip in cbr_44k_stereo_a.mp3 flac_44k_stereo.flac opus_48k_stereo.opus; do
  echo "== $clip"
  "$root/tools/test-session.sh" -- "$build/bin/clip_size_bench" \
    "$root/tests/fixtures/audio/$clip" "$plays"
done
