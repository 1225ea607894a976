#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each for a number of seconds from its
# seed corpus. Exits non-zero when any target crashes, leaks, hangs or breaks
# one of its checks; the input that did it is left in the artifact folder.
#
#   tools/run-fuzzers.sh              20 s per target
#   tools/run-fuzzers.sh 1800         30 min per target
#
# The build goes to build-fuzz (RAVELKO_FUZZ_BUILD to change it); inputs that
# reached new code stay in build-fuzz/fuzz/corpus and are read again on the
# next run, so longer runs pick up where earlier ones stopped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-20}
# libFuzzer takes 0 as "no limit": refuse it rather than run for ever.
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [seconds per target, 1 or more]" >&2; exit 2; }
build=${RAVELKO_FUZZ_BUILD:-$root/build-fuzz}
jobs=${RAVELKO_JOBS:-$(nproc)}

echo "=== $build: configure and build the fuzz targets"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRAVELKO_FUZZ=ON -DRAVELKO_SANITIZE=address,undefined -DRAVELKO_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_audio fuzz_playlist fuzz_board fuzz_decoders fuzz_skin \
  fuzz_control

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Seeds: the audio fixtures (for both audio targets), the shipped skins, hand-written
# music.ini and board.ini files and control requests.
declare -A seeds=(
  [audio]="$root/tests/fixtures/audio"
  [decoders]="$root/tests/fixtures/audio"
  [playlist]="$root/fuzz/seeds/playlist"
  [board]="$root/fuzz/seeds/board"
  [skin]="$root/assets/skins"
  [control]="$root/fuzz/seeds/control"
)
failed=()
total=0
for target in audio decoders playlist board skin control; do
  corpus=$build/fuzz/corpus/$target
  artifacts=$build/fuzz/artifacts/$target
  log=$build/fuzz/$target.log
  mkdir -p "$corpus" "$artifacts"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  echo "=== fuzz_$target: ${seconds} s"
  status=0
  "$build/fuzz/fuzz_$target" "${dict[@]}" -max_total_time="$seconds" -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seeds[$target]}" \
    >"$log" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  execs=${execs:-0}
  total=$((total + execs))
  echo "fuzz_$target: $execs execs, corpus $(find "$corpus" -type f | wc -l) files, status $status"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    failed+=("$target")
  fi
done
echo "=== $total execs in all"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]} (inputs in $build/fuzz/artifacts, logs in $build/fuzz/*.log)" >&2
  exit 1
fi
