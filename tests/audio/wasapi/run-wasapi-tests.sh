#!/usr/bin/env bash
# Runs a WASAPI test program (a Windows .exe) under Wine inside the test
# session (tools/test-session.sh): the Wine prefix WINEPREFIX names when it
# has been made (the Windows lane's), else a scratch one, and a recorder on
# the session's null sink monitor, started and heard from before the tests
# play anything (a null sink may sleep up to 2 s before its monitor gives
# data). The tests read the recording through RAVELKO_WASAPI_RECORDING.
# A second null sink, made before Wine starts (Wine lists the devices once,
# at its start), is the device a test unplugs while it plays: its name is in
# RAVELKO_WASAPI_SPARE_NAME and the command that removes it (a Unix
# program, which Wine's CreateProcess starts) in RAVELKO_WASAPI_UNPLUG.
#
#   tools/test-session.sh -- tests/audio/wasapi/run-wasapi-tests.sh wasapi_tests.exe [args...]
set -euo pipefail

exe=$1
shift
if [ -z "${RAVELKO_TEST_SINK:-}" ]; then
  echo "run-wasapi-tests.sh: no test sink; run it under tools/test-session.sh (skipped)" >&2
  exit 77
fi

scratch=$(mktemp -d "${RAVELKO_SESSION_DIR:-/tmp}/wasapi-tests.XXXXXX")
recorder=
spare=
own_prefix=
cleanup() {
  if [ -n "$spare" ]; then pactl unload-module "$spare" 2>/dev/null || true; fi
  if [ -n "$recorder" ]; then
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
  fi
  # Only a prefix of our own has its server ended here; the lane's serves
  # its next test.
  if [ -n "$own_prefix" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
  own_prefix=$scratch/prefix
  export WINEPREFIX=$own_prefix
  wineboot -i >/dev/null 2>&1
fi

spare_name=RavelkoSpareSink
spare=$(pactl load-module module-null-sink sink_name=ravelko_spare \
  sink_properties=device.description=$spare_name)
printf '#!/bin/sh\nexec pactl unload-module %s\n' "$spare" >"$scratch/unplug.sh"
chmod +x "$scratch/unplug.sh"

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
RAVELKO_WASAPI_UNPLUG=$(winepath -w "$scratch/unplug.sh")
export RAVELKO_WASAPI_RECORDING RAVELKO_WASAPI_UNPLUG RAVELKO_WASAPI_SPARE_NAME=$spare_name
status=0
wine "$exe" "$@" || status=$?
exit "$status"
