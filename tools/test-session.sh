#!/usr/bin/env bash
# Runs a command inside a private test session: an Xvfb X server with the
# openbox window manager, a session bus, and a PulseAudio daemon whose only
# sink is a null sink ("ravelko_sink", recorded through
# "ravelko_sink.monitor"). Stops exactly what it started, whatever the
# command's outcome.
#
#   tools/test-session.sh [--screen WxH] [--pipewire] -- command args...
#
# --pipewire: the sound server is PipeWire with pipewire-pulse and WirePlumber
# instead of PulseAudio, with the same null sink, reached the same way.
#
# The session is sealed from the machine it runs on: whatever display, sound
# server, session bus and folders the caller's desktop has, the command and
# the servers see only the session's own (HOME and every XDG folder are
# scratch folders), so a test never reads or changes the user's.
#
# The command sees DISPLAY, PULSE_SERVER, DBUS_SESSION_BUS_ADDRESS,
# RAVELKO_TEST_SINK, RAVELKO_SOUND_SERVER (pulseaudio or pipewire),
# RAVELKO_PULSE_DAEMON (tools/pulse-daemon.sh, how a test starts a sound
# server of its own) and RAVELKO_SESSION_DIR (a scratch folder removed at
# the end).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

screen=1024x768
server=pulseaudio
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --pipewire) server=pipewire; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done

# The session's sockets and the recordings of its sink live in memory when
# the machine has room there: a recorder that waits on a busy disk (a
# build's writeback) falls behind the sink, and a test waiting to hear a
# clip can give up before the recording shows it.
scratch=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ] && ! findmnt -n -o OPTIONS /dev/shm | grep -qw noexec &&
  [ "$(df -P -k /dev/shm | awk 'NR == 2 { print $4 }')" -gt $((2 * 1024 * 1024)) ]; then
  scratch=/dev/shm
fi
session=$(mktemp -d "$scratch/ravelko-session.XXXXXX")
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

# Nothing of the caller's desktop reaches the session.
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER \
  PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE PULSE_RUNTIME_PATH PULSE_STATE_PATH \
  PULSE_CONFIG_PATH PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR XDG_SESSION_TYPE \
  XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION XDG_DATA_DIRS XDG_CONFIG_DIRS
export HOME="$session/home"
export XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data"
export XDG_STATE_HOME="$session/state" XDG_CACHE_HOME="$session/cache"
export XDG_RUNTIME_DIR="$session/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export RAVELKO_SESSION_DIR=$session
export RAVELKO_PULSE_DAEMON=$here/pulse-daemon.sh

# The session's own bus, for the command and the servers that need one (an
# X client with no bus address would otherwise start one through the X
# server, or reach the desktop's).
set -- $(dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --fork \
  --print-address=1 --print-pid=1 | tr '\n' ' ') "$@"
export DBUS_SESSION_BUS_ADDRESS=$1
pids+=("$2")
shift 2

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

# Sound server: private daemons with no configuration but ours.
# The command reaches the server that speaks the PulseAudio protocol (pid)
# on its socket; the session stops it with the rest.
serve_sound_through() {
  pids+=("$1")
  export PULSE_SERVER="unix:$2"
  export RAVELKO_PULSE_PID=$1
  export RAVELKO_TEST_SINK=ravelko_sink
}

start_pulseaudio() {
  "$RAVELKO_PULSE_DAEMON" "$session/pulseaudio" ravelko_sink >"$session/pulse.log" 2>&1 &
  serve_sound_through $! "$session/pulseaudio/pulse/native"
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
  done
  pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start" >&2; cat "$session/pulse.log" >&2; exit 1; }
}

# PipeWire as a desktop runs it, but private: its own runtime, config and
# state folders, on the session's bus; no real-time threads (as root the rt module
# would put a thread of each daemon on SCHED_FIFO) and no device monitors, so
# a machine's real sound cards are never touched.
start_pipewire() {
  local pw=$session/pw
  mkdir -p "$pw"/{run,config/pipewire,config/wireplumber/main.lua.d,state}
  chmod 700 "$pw/run"
  local name
  for name in pipewire.conf pipewire-pulse.conf; do
    sed 's/libpipewire-module-rt/libpipewire-module-rt-not-in-tests/' \
      "/usr/share/pipewire/$name" >"$pw/config/pipewire/$name"
  done
  sed 's/libpipewire-module-rt/libpipewire-module-rt-not-in-tests/' \
    /usr/share/wireplumber/wireplumber.conf >"$pw/config/wireplumber/wireplumber.conf"
  cat >"$pw/config/wireplumber/main.lua.d/51-ravelko-tests.lua" <<'LUA'
alsa_monitor.enabled = false
alsa_monitor.properties["alsa.reserve"] = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
LUA
  local daemon_env=(env XDG_RUNTIME_DIR="$pw/run" XDG_CONFIG_HOME="$pw/config"
    XDG_STATE_HOME="$pw/state")
  "${daemon_env[@]}" pipewire >"$session/pipewire.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 250); do [ -S "$pw/run/pipewire-0" ] && break; sleep 0.02; done
  "${daemon_env[@]}" wireplumber >"$session/wireplumber.log" 2>&1 &
  pids+=($!)
  "${daemon_env[@]}" pipewire-pulse >"$session/pipewire-pulse.log" 2>&1 &
  serve_sound_through $! "$pw/run/pulse/native"
  for _ in $(seq 250); do pactl info >/dev/null 2>&1 && break; sleep 0.02; done
  pactl load-module module-null-sink sink_name=ravelko_sink rate=44100 channels=2 >/dev/null &&
    pactl set-default-sink ravelko_sink || true
  # Ready: WirePlumber has linked things up and made our sink the default.
  for _ in $(seq 250); do
    [ "$(pactl get-default-sink 2>/dev/null)" = ravelko_sink ] && return 0
    sleep 0.02
  done
  echo "PipeWire did not start" >&2
  cat "$session"/pipewire.log "$session"/wireplumber.log "$session"/pipewire-pulse.log >&2
  exit 1
}

export RAVELKO_SOUND_SERVER=$server
"start_$server"

set +e
"$@"
status=$?
set -e
exit $status
