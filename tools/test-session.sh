#!/usr/bin/env bash
# Runs a command inside a private test session: an Xvfb X server with the
# openbox window manager, and a PulseAudio daemon whose only sink is a null
# sink ("ravelko_sink", recorded through "ravelko_sink.monitor"). Stops
# exactly what it started, whatever the command's outcome.
#
#   tools/test-session.sh [--screen WxH] -- command args...
#
# The command sees DISPLAY, PULSE_SERVER, RAVELKO_TEST_SINK and
# RAVELKO_SESSION_DIR (a scratch folder removed at the end).
set -euo pipefail

screen=1024x768
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

session=$(mktemp -d /tmp/ravelko-session.XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -CONT "${pids[i]}" 2>/dev/null || true
    kill "${pids[i]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# X server: let Xvfb pick a free display number and tell us which.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp -noreset >"$session/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 -u "$fd" display || { echo "Xvfb did not start" >&2; cat "$session/xvfb.log" >&2; exit 1; }
exec {fd}>&-
export DISPLAY=":$display"

openbox --sm-disable >"$session/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

# Sound server: a private daemon with no configuration but ours.
export PULSE_RUNTIME_PATH="$session/pulse"
export PULSE_STATE_PATH="$session/pulse-state"
export PULSE_CONFIG_PATH="$session/pulse-config"
mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH" "$PULSE_CONFIG_PATH"
cat >"$session/pulse.pa" <<PA
load-module module-native-protocol-unix socket=$session/pulse/native auth-anonymous=1
load-module module-null-sink sink_name=ravelko_sink rate=44100 channels=2
set-default-sink ravelko_sink
PA
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --system=false -F "$session/pulse.pa" >"$session/pulse.log" 2>&1 &
pulse_pid=$!
pids+=($pulse_pid)
export PULSE_SERVER="unix:$session/pulse/native"
export RAVELKO_PULSE_PID=$pulse_pid
export RAVELKO_TEST_SINK=ravelko_sink
export RAVELKO_SESSION_DIR=$session
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.05
done
pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start" >&2; cat "$session/pulse.log" >&2; exit 1; }

# The program's own files go to scratch folders, never the user's.
export XDG_CONFIG_HOME="$session/config"
export HOME="$session/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"

set +e
"$@"
status=$?
set -e
exit $status
