#!/usr/bin/env bash
# Runs a command on a display of its own, with Qt on X11. The command's exit
# status is the result.
# Usage: with-xvfb.sh COMMAND [ARGS...]
#
# Without SPARVEL_DISPLAYS: a fresh Xvfb on a free display number (chosen by
# the server itself, so parallel runs never race for one), stopped after.
#
# With SPARVEL_DISPLAYS (a folder, which ctest names for the cases of window
# tests): the cases of one run share a few servers, one case on a server at a
# time. The case takes the first free slot (a lock on SLOT.lock held while it
# runs) and its server, started by the first case on that slot; a server left
# unused for a few seconds is stopped by a watcher of its own. Starting a
# server cost nearly half a second for each of some hundred and fifty cases.
set -uo pipefail

start_server() { # FOLDER: starts an Xvfb; sets $display and $server
  exec 4<>"$1/display"
  # The server outlives the case: it must not hold the slot's lock.
  ( if [ -n "${lock:-}" ]; then exec {lock}>&-; fi
    exec Xvfb -displayfd 4 -screen 0 1600x1000x24 -nolisten tcp </dev/null >"$1/xvfb.log" 2>&1 ) &
  server=$!
  exec 4>&-
  for _ in $(seq 200); do [ -s "$1/display" ] && break; sleep 0.05; done
  if [ ! -s "$1/display" ]; then
    cat "$1/xvfb.log"; kill "$server" 2>/dev/null; return 1
  fi
  display=$(head -1 "$1/display")
}

export QT_QPA_PLATFORM=xcb
# Under the sanitizer, LeakSanitizer's exit-time scan can crash on the OpenGL
# driver's own worker threads; address and undefined-behaviour checks stay on.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi

if [ -z "${SPARVEL_DISPLAYS:-}" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/sparvel-xvfb-XXXXXX")
  start_server "$work" || { rm -rf "$work"; exit 1; }
  export DISPLAY=":$display"
  "$@"
  status=$?
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$work"
  exit $status
fi

mkdir -p "$SPARVEL_DISPLAYS"
slot=""
for n in $(seq 0 255); do
  exec {lock}>"$SPARVEL_DISPLAYS/$n.lock"
  if flock -n "$lock"; then slot="$SPARVEL_DISPLAYS/$n"; break; fi
  exec {lock}>&-
done
[ -n "$slot" ] || { echo "with-xvfb: no free display slot" >&2; exit 1; }

# The slot's server, if it is still up; else a new one and its watcher.
server=$(cat "$slot.pid" 2>/dev/null)
display=$(cat "$slot.display" 2>/dev/null)
if [ -z "$server" ] || [ -z "$display" ] || [ "$(cat "/proc/$server/comm" 2>/dev/null)" != Xvfb ]; then
  rm -rf "$slot"; mkdir -p "$slot"
  start_server "$slot" || exit 1
  printf '%s' "$server" >"$slot.pid"
  printf '%s' "$display" >"$slot.display"
  touch "$slot.used"
  # The watcher stops the server once no case has held the slot for a few
  # seconds, under the slot's lock so that no case takes the server meanwhile.
  (
    exec {lock}>&-
    while sleep 1; do
      [ "$(cat "/proc/$server/comm" 2>/dev/null)" = Xvfb ] || exit 0
      flock -n "$slot.lock" -c "
        [ \$(( \$(date +%s) - \$(stat -c %Y '$slot.used') )) -ge 3 ] || exit 1
        kill $server; rm -f '$slot.pid' '$slot.display'" && exit 0
    done
  ) </dev/null >/dev/null 2>&1 &
  disown
fi
export DISPLAY=":$display"
"$@"
status=$?
touch "$slot.used"
exit $status
