#!/usr/bin/env bash
# Latency of the chat microphone on PulseAudio and on PipeWire: the mic path
# (real microphone to ravelko_mic) and a click to the clip's first sample in
# ravelko_mix. Builds the program and bench/chat_onsets optimised, then runs
# bench/chat/chat_latency.py inside a private test session of each server.
#
#   bench/run-chat-bench.sh
#
# RAVELKO_BENCH_BUILD names the build folder (default build-bench).
set -euo pipefail

source "$(dirname "$0")/build-bench.sh" ravelko chat_onsets ravelko_clips

for server in "" --pipewire; do
  "$root/tools/test-session.sh" $server -- env RAVELKO_PROGRAM="$build/bin/ravelko" \
    python3 "$root/bench/chat/chat_latency.py"
done
