#!/usr/bin/env bash
# The README's walk-through on the Sparvel program as a process, against a
# simulated board process, on a program folder laid out as scripts/run lays a
# new one. An operator script acts through the program's accessibility tree
# (operator_session.py): open demo.nc, enable, run to the end; a limit, Stop,
# Stop, a jog away, run again.
# Usage (on a display and a session bus of its own):
#   dbus-run-session -- with-xvfb.sh walk_through_test.sh SPARVEL SPARVEL-BOARD-SIM EXAMPLES
set -euo pipefail
sparvel=$1
sim=$2
examples=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/process_folders.sh"

# The accessibility bus the operator script reads the windows through.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.out" 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

home="$work/home"
mkdir -p "$home"
cp "$examples/Sparvel.ini" "$examples/Machines.ini" "$examples/demo.nc" "$home/"
printf 'Language=1\nCheckForUpdates=0\nEnablePCKeyboardJog=1\n' >>"$home/Sparvel.ini"

# The board's control lines come through a pipe held open here.
mkfifo "$work/sim.in"
exec 4<>"$work/sim.in"
"$sim" --dir "$SPARVEL_BOARD_DIR" --serial SIM0001 --speed 10 <"$work/sim.in" >"$work/sim.out" 2>&1 &
pids+=($!)
wait_for 10 test -S "$SPARVEL_BOARD_DIR/SIM0001.sock" || fail "the simulated board did not start"

"$sparvel" --home "$home" >"$work/sparvel.out" 2>&1 &
sparvel_pid=$!
pids+=($sparvel_pid)

status=0
/usr/bin/python3 "$here/operator_session.py" "$home" "$work/sim.in" "$work/sim.out" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- program output"; cat "$work/sparvel.out"
  echo "--- board output"; cat "$work/sim.out"
  [ -e "$home/Sparvel.log" ] && { echo "--- program log"; cat "$home/Sparvel.log"; }
  exit "$status"
fi
kill -TERM "$sparvel_pid"
wait "$sparvel_pid" || fail "the program did not end cleanly"
echo "walk-through: all passed"
