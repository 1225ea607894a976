#!/usr/bin/env bash
# Two starts up to the skin, inside tools/test-session.sh:
# - in a writable run folder: the carried library is written byte for byte,
#   skin 10 is applied, and the program goes on and ends normally;
# - where no SkinH_EL.dll can be loaded: the fatal box appears, closes on
#   Enter, and the process ends with status 255 without going on.
#   skin_start_test.sh <skin_start program> <built SkinH_EL.dll>
set -u
program=$1
built_library=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Qt's own notes would share standard error with the message: give it what it asks for.
mkdir -m 700 "$scratch/xdg-runtime"
export XDG_RUNTIME_DIR="$scratch/xdg-runtime"

# First start in a writable folder.
mkdir "$scratch/writable"
"$program" "$scratch/writable" >"$scratch/out1" 2>"$scratch/err1"
status=$?
[ "$status" -eq 0 ] || { cat "$scratch/err1" >&2; fail "first start: status $status"; }
[ "$(cat "$scratch/out1")" = "applied styled" ] || fail "first start: $(cat "$scratch/out1")"
cmp "$scratch/writable/SkinH_EL.dll" "$built_library" || fail "first start: not the carried library"

# A run folder that does not exist: nothing can be written there, and the
# system's search has no library of that name either.
"$program" "$scratch/run" >"$scratch/out" 2>"$scratch/err" &
pid=$!

box=""
for _ in $(seq 100); do
  box=$(xdotool search --onlyvisible --name '^错误$' 2>/dev/null | head -1)
  [ -n "$box" ] && break
  sleep 0.1
done
if [ -z "$box" ]; then
  kill "$pid" 2>/dev/null
  fail "no box titled 错误 appeared"
fi
kill -0 "$pid" 2>/dev/null || fail "the program ended before the box was closed"
xdotool windowactivate --sync "$box" 2>/dev/null
xdotool key Return

for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  fail "Enter did not close the box"
fi
wait "$pid"
status=$?

[ "$status" -eq 255 ] || fail "status $status, not 255"
grep -q applied "$scratch/out" && fail "it went on after the fatal error"
expected=$'运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_AttachRes”\r\n'
[ "$(cat "$scratch/err"; echo x)" = "${expected}x" ] || {
  echo "standard error was:" >&2; cat -A "$scratch/err" >&2
  fail "not the expected text"
}
echo "PASS"
