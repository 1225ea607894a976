#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, builds with warnings
# as errors and runs the whole suite inside a private X server and sound
# server, then cross-built for Windows and run under Wine
# (tools/windows-tests.sh), then again built with AddressSanitizer +
# UndefinedBehaviorSanitizer, then the audio tests built with
# ThreadSanitizer, then everything built with
# Clang's thread-safety analysis (build only: which lock guards what is
# checked at compile time), then a short run of each fuzz target
# (tools/run-fuzzers.sh).
#
#   tools/run-tests.sh            everything
#   tools/run-tests.sh --quick    the plain build only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

quick=false
[ "${1:-}" = "--quick" ] && quick=true

tools/setup.sh build run test

jobs=$(nproc)
# Three builds of one tree: ccache lets later runs, and clones in other
# folders, reuse what an earlier run compiled (so the paths in the debug
# information must not tie a cached object to the folder it was built in).
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/sanitizers/tsan.supp"

build_and_test() {  # folder, ctest label regex or "", targets or "", cmake options...
  local dir=$1 labels=$2 targets=$3
  shift 3
  echo "=== $dir: configure and build"
  cmake -S . -B "$dir" -G Ninja -DRAVELKO_WERROR=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
  local chosen=()
  [ -n "$targets" ] && chosen=(--target $targets)
  cmake --build "$dir" -j "$jobs" "${chosen[@]}"
  echo "=== $dir: test"
  local selection=()
  [ -n "$labels" ] && selection=(-L "$labels")
  # A test that fails is run once more, and the run passes only when that
  # try does: the sound and window tests share two cores with a real sound
  # server and X server, whose scheduling a test cannot hold. Every failed
  # try stays in the log with its output, and the summary names the tests
  # that needed a second one with the reason of the first failure, so that a
  # second try never hides a fault unseen.
  tools/test-session.sh -- ctest --test-dir "$dir" --output-on-failure --repeat until-pass:2 \
    "${selection[@]}" | tee "$dir/ctest-summary.log"
  ran=$((ran + $(grep -oP 'tests failed out of \K[0-9]+' "$dir/ctest-summary.log" | tail -n 1)))
  tools/second-tries.py "$dir/ctest-summary.log" "$dir" >>"$second_tries"
}

# Every GUARDED_BY, REQUIRES and EXCLUDES (platform/thread_annotations.h)
# checked by the compiler; GCC ignores them, so this lane is what enforces
# them. Unoptimised: the analysis needs no code generation worth waiting for.
thread_safety_build() {
  echo "=== build-clang: Clang with -Wthread-safety"
  CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DRAVELKO_WERROR=ON \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-Wthread-safety \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build build-clang -j "$jobs"
}

# The same tree cross-built for Windows, its tests run under Wine.
windows_lane() {
  echo "=== build-windows: cross-build for Windows, test under Wine"
  tools/windows-tests.sh
  ran=$((ran + $(grep -oP 'tests failed out of \K[0-9]+' build-windows/ctest-summary.log | tail -n 1)))
  tools/second-tries.py build-windows/ctest-summary.log build-windows >>"$second_tries"
}

ran=0
second_tries=$(mktemp)
trap 'rm -f "$second_tries"' EXIT
summary() {
  echo "Total: $ran passed, 0 failed"
  if [ -s "$second_tries" ]; then
    echo "Passed on a second try (each with why its first try failed):"
    sed 's/^/  /' "$second_tries"
  else
    echo "No test needed a second try."
  fi
}

build_and_test build-ci "" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if $quick; then summary; exit 0; fi
windows_lane
build_and_test build-asan "" "" -DCMAKE_BUILD_TYPE=Debug -DRAVELKO_SANITIZE=address,undefined \
  -DRAVELKO_BENCH=OFF
build_and_test build-tsan "audio|sound|threads" "audio_tests audio_sound_tests chat_sound_tests platform_tests board_tests board_follower_tests" -DCMAKE_BUILD_TYPE=Debug -DRAVELKO_SANITIZE=thread \
  -DRAVELKO_BENCH=OFF
thread_safety_build
tools/run-fuzzers.sh 20
summary
