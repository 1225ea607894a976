#!/usr/bin/env bash
# The Windows lane of the tests: cross-builds the program and the core's
# tests for 64-bit Windows into build-windows/ (warnings as errors), then runs
# ctest there under Wine inside a private test session (tools/test-session.sh:
# Xvfb and PulseAudio, which Wine's sound driver reaches). The unit tests run
# as .exe files through Wine; the end-to-end tests drive bin/ravelko.exe.
#
#   tools/windows-tests.sh [ctest options...]
#
# Wine runs in a scratch prefix made afresh for each run (build-windows/
# wineprefix), in the zh_CN.UTF-8 locale so that its ANSI code page is 936,
# with no Mono or Gecko prompts. The summary is build-windows/ctest-summary.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build-windows
tools/setup.sh build windows

seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

start=$(date +%s.%N)
tools/windows-deps.sh "$build/deps/prefix"
echo "=== $build: dependencies ready in $(seconds_since "$start") s"

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
start=$(date +%s.%N)
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DRAVELKO_WINDOWS_DEPS="$root/$build/deps/prefix" -DRAVELKO_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" -j "$(nproc)"
echo "=== $build: configured and built in $(seconds_since "$start") s"

export WINEPREFIX=$root/$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8
unset LC_ALL
# Whatever Wine still runs in the prefix ends with the lane, and the next
# command finds no wineserver of ours.
trap 'wineserver -w 2>/dev/null || true' EXIT
start=$(date +%s.%N)
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
# The prefix's own processes end before the session starts, so that every
# Wine process of the tests belongs to the session's display and sound.
wineserver -w
echo "=== $build: Wine prefix made in $(seconds_since "$start") s"

start=$(date +%s.%N)
# As in the other lanes: a failed test gets one more try, and
# tools/second-tries.py names it in the summary with why it failed first.
tools/test-session.sh -- ctest --test-dir "$build" --output-on-failure --repeat until-pass:2 "$@" |
  tee "$build/ctest-summary.log"
echo "=== $build: tests under Wine in $(seconds_since "$start") s"
