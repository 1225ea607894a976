#!/usr/bin/env bash
# A start without any loadable SkinH_EL.dll: the fatal box appears, closes on
# Enter, and the process ends with status 255 without going on.
#   fatal_start_test.sh <fatal_start program>    (inside tools/test-session.sh)
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A run folder that does not exist: nothing can be written there, and the
# system's search has no library of that name either.
# Qt's own notes would share standard error with the message: give it what it asks for.
mkdir -m 700 "$scratch/xdg-runtime"
XDG_RUNTIME_DIR="$scratch/xdg-runtime" "$program" "$scratch/run" >"$scratch/out" 2>"$scratch/err" &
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
