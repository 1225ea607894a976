#!/usr/bin/env bash
# Runs a WASAPI test program (a Windows .exe) under Wine inside the test
# session (tools/test-session.sh): a scratch Wine prefix, and a recorder on
# the session's null sink monitor, started and heard from before the tests
# play anything (a null sink may sleep up to 2 s before its monitor gives
# data). The tests read the recording through RAVELKO_WASAPI_RECORDING.
#
#   tools/test-session.sh -- tests/audio/wasapi/run-wasapi-tests.sh wasapi_tests.exe [args...]
set -euo pipefail

exe=$1
shift
if [ -z "${RAVELKO_TEST_SINK:-}" ]; then
  echo "run-wasapi-tests.sh: no test sink; run it under tools/test-session.sh" >&2
  exit 1
fi

scratch=$(mktemp -d "${RAVELKO_SESSION_DIR:-/tmp}/wasapi-tests.XXXXXX")
recorder=
cleanup() {
  if [ -n "$recorder" ]; then
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
  fi
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1

recording=$scratch/sink.raw
parec --device="$RAVELKO_TEST_SINK.monitor" --format=s16le --rate=44100 --channels=2 \
  --latency-msec=20 --raw >"$recording" &
recorder=$!
for _ in $(seq 100); do
  [ -s "$recording" ] && break
  sleep 0.05
done
if [ ! -s "$recording" ]; then
  echo "run-wasapi-tests.sh: the sink monitor gave no data" >&2
  exit 1
fi

RAVELKO_WASAPI_RECORDING=$(winepath -w "$recording")
export RAVELKO_WASAPI_RECORDING
status=0
wine "$exe" "$@" || status=$?
exit "$status"
