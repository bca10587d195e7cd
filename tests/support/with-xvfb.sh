#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb on a free display
# number (chosen by the server itself, so parallel tests never race for one),
# with Qt on X11. The command's exit status is the result.
# Usage: with-xvfb.sh COMMAND [ARGS...]
set -uo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/sparvel-xvfb-XXXXXX")
exec 3<>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
if [ ! -s "$work/display" ]; then
  cat "$work/xvfb.log"; kill "$xvfb" 2>/dev/null; rm -rf "$work"; exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"
export QT_QPA_PLATFORM=xcb
# Under the sanitizer, LeakSanitizer's exit-time scan can crash on the OpenGL
# driver's own worker threads; address and undefined-behaviour checks stay on.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$work"
exit $status
