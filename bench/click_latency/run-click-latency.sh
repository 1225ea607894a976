#!/usr/bin/env bash
# Click to sound on the real program: builds it and the write shim, then
# runs click_latency.py inside a private X server and sound server.
#
#   bench/click_latency/run-click-latency.sh [clicks [starts]]
#
# RAVELKO_BENCH_BUILD names the build folder (default build-bench); it is
# configured with CMAKE_BUILD_TYPE=Release unless it already exists.
set -euo pipefail

source "$(dirname "$0")/../build-bench.sh" ravelko click_latency_shim

"$root/tools/test-session.sh" -- python3 "$root/bench/click_latency/click_latency.py" \
  "$build/bin/ravelko" "$build/bench/libclick_latency_shim.so" "${1:-49}" "${2:-7}"
