#!/usr/bin/env bash
# The Sparvel program as a process under Xvfb: against a simulated board
# process, then with no board at all. Each time it must start, connect (or
# say there is no board), end cleanly on SIGTERM and leave its settings and
# log written. And a start on a machine profile file it cannot read, which
# asks the operator and neither configures nor moves the board meanwhile.
# Usage: sparvel_process_test.sh SPARVEL SPARVEL-BOARD-SIM (on a display: with-xvfb.sh runs it)
set -euo pipefail
sparvel=$1
sim=$2
source "$(dirname "$0")/process_folders.sh"

run_program() { # name, expected log text
  local home="$work/$1"
  mkdir -p "$home"
  printf '[Settings]\nLanguage=1\nCheckForUpdates=0\n' >"$home/Sparvel.ini"
  "$sparvel" --home "$home" >"$work/$1.out" 2>&1 &
  local pid=$!
  wait_for 30 grep -q 'SessionFlag=1' "$home/Sparvel.ini" || fail "$1: the program did not start"
  # A second start hands over to the running program and ends at once.
  mkdir -p "$work/$1-second"
  timeout 20 "$sparvel" --home "$work/$1-second" >"$work/$1-second.out" 2>&1 \
    || fail "$1: the second start did not end by itself"
  [ ! -e "$work/$1-second/Sparvel.ini" ] || fail "$1: the second start made a program folder"
  kill -0 "$pid" 2>/dev/null || fail "$1: the first program ended"
  # Nothing the running program writes tells that it has looked for the board
  # (its log is written at its end, and the second start does not wait for an
  # answer): it is given a second to do so.
  sleep 1
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/$1.out"; fail "$1: exit status $status"; }
  grep -q 'SessionFlag=0' "$home/Sparvel.ini" || fail "$1: the settings were not written at the end"
  grep -q '\[Layout\]' "$home/Sparvel.ini" || fail "$1: the window layout was not written"
  grep -q "$2" "$home/Sparvel.log" || { cat "$home/Sparvel.log"; fail "$1: no '$2' in the log"; }
  echo "ok: $1"
}

"$sim" --dir "$SPARVEL_BOARD_DIR" --serial SIM0001 --speed 10 --trace "$work/trace.txt" \
  </dev/null >"$work/sim.out" 2>&1 &
sim_pid=$!
pids+=($sim_pid)
wait_for 10 test -S "$SPARVEL_BOARD_DIR/SIM0001.sock" || fail "the simulated board did not start"
run_program with-board "Controller detected"

# The profile file a start under sudo left to root, as an ordinary user meets
# it (a link to itself stands in for it when the test runs as root): the
# question waits in the settings' language (Italian), the board hears nothing
# of a configuration, and SIGTERM answers it by ending the start, the file and
# the operator's profile choice left as they were.
home="$work/unread"
mkdir -p "$home"
printf '[Settings]\nLanguage=0\nCheckForUpdates=0\nMachine=Second\n' >"$home/Sparvel.ini"
if [ "$(id -u)" = 0 ]; then
  ln -s Machines.ini "$home/Machines.ini"
else
  printf '[Second]\nXResolution=800\n' >"$home/Machines.ini"
  chmod 000 "$home/Machines.ini"
fi
planted=$(stat -c '%F %s %Y' "$home/Machines.ini")
heard=$(wc -l <"$work/trace.txt")
"$sparvel" --home "$home" >"$work/unread.out" 2>&1 &
pid=$!
pids+=($pid)
wait_for 30 sh -c "xwininfo -root -tree | grep -q 'Impostazioni non lette'" \
  || { cat "$work/unread.out"; fail "unread: the start did not ask"; }
# Anything the program would send unasked has a second to reach the board.
sleep 1
tail -n +$((heard + 1)) "$work/trace.txt" | grep -E 'CONFIG|JOG|HOME|MOVE' \
  && fail "unread: the board heard a configuration or a move before the operator chose"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 1 ] || { cat "$work/unread.out"; fail "unread: exit status $status"; }
[ "$(stat -c '%F %s %Y' "$home/Machines.ini")" = "$planted" ] || fail "unread: Machines.ini was written"
grep -q 'Machine=Second' "$home/Sparvel.ini" || fail "unread: the profile choice was written over"
echo "ok: unread"

kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
wait_for 10 test ! -e "$SPARVEL_BOARD_DIR/SIM0001.sock" || fail "the simulated board did not go"
run_program no-board "Controller not detected"
echo "sparvel process: all passed"
