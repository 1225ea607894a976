#!/usr/bin/env bash
# Runs a private PulseAudio daemon in the foreground (it execs, so the
# caller's child is the daemon itself): its socket at FOLDER/pulse/native,
# one null sink that is the default, its runtime, state and configuration
# folders under FOLDER, and no configuration of the machine's or the user's.
#
#   tools/pulse-daemon.sh FOLDER SINK [pulseaudio options...]
#
# Every PulseAudio of the test session starts here. The daemon is kept off
# D-Bus: PulseAudio claims the name org.PulseAudio1 on the session bus and
# exits when another daemon holds it, so a second private server (a test's
# own) or the user's desktop server would stop it from starting, and on a
# desktop it would register next to the user's own sound server.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 FOLDER SINK [pulseaudio options...]" >&2; exit 2; }
folder=$1 sink=$2
shift 2
mkdir -p "$folder/pulse" "$folder/pulse-state" "$folder/pulse-config"
chmod 700 "$folder/pulse"
cat >"$folder/pulse.pa" <<PA
load-module module-native-protocol-unix socket=$folder/pulse/native auth-anonymous=1
load-module module-null-sink sink_name=$sink rate=44100 channels=2
set-default-sink $sink
PA
exec env -u PULSE_SERVER -u PULSE_SINK -u PULSE_SOURCE -u PULSE_COOKIE \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$folder/no-bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$folder/no-bus" \
  PULSE_RUNTIME_PATH="$folder/pulse" PULSE_STATE_PATH="$folder/pulse-state" \
  PULSE_CONFIG_PATH="$folder/pulse-config" \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --system=false "$@" -F "$folder/pulse.pa"
