#!/usr/bin/env bash
# The soak: 10,000 rapid clicks on clip cells of the real program, on a
# private X server and sound server; writes the figures to RESULTS.md beside
# this script (see soak.py for what is measured and checked).
#
#   bench/soak/run-soak.sh [build-folder [clicks]]     # default: build 10000
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/setup.sh" run test  # the private X server and sound server
build=$(cd "${1:-$root/build}" && pwd)
clicks=${2:-10000}
results=$root/bench/soak/RESULTS.md
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT

load=$(cut -d' ' -f1-3 /proc/loadavg)
status=0
"$root/tools/test-session.sh" -- python3 "$root/bench/soak/soak.py" \
  --program "$build/bin/ravelko" --clicks "$clicks" --results "$figures" || status=$?

{
  echo "# Soak results"
  echo
  echo "Command: \`bench/soak/run-soak.sh ${1:-build} $clicks\` (exit status $status), run on"
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), checkout at $(git -C "$root" rev-parse --short HEAD) (the program"
  echo "as built in that folder; build it first),"
  echo "$(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')),"
  echo "load average before the run: $load."
  echo
  cat "$figures"
} >"$results"
cat "$results"
exit $status
