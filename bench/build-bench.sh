# Sourced by the bench scripts: installs what the benchmarks need, sets root
# and build, and builds the targets given as arguments optimised.
# RAVELKO_BENCH_BUILD names the build folder (default build-bench); it is
# configured with CMAKE_BUILD_TYPE=Release unless it already exists.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup.sh" build test bench
build=${RAVELKO_BENCH_BUILD:-$root/build-bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVELKO_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target "$@" -j2 >/dev/null
