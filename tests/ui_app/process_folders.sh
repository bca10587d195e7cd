# Sourced by the process tests: a work folder of their own with the board
# folder and runtime folder inside, the processes started (in `pids`) ended
# and the folder removed on exit, and small helpers.
work=$(mktemp -d "${TMPDIR:-/tmp}/sparvel-process-XXXXXX")
pids=()
# A process of ours that has ended stays a zombie until waited for, so its
# number cannot go to another process meanwhile.
running() { # pid
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state:0:1}" != Z ]
}
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # A program left in machine mode asks before it closes, and would hold the
  # test until its time-out: what has not ended after a while is killed.
  for _ in $(seq 100); do
    local left=0
    for p in "${pids[@]}"; do running "$p" && left=1; done
    [ "$left" = 0 ] && break
    sleep 0.1
  done
  for p in "${pids[@]}"; do running "$p" && kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

export SPARVEL_BOARD_DIR="$work/boards"
# The single-instance guard lives in the runtime folder: one of our own.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$SPARVEL_BOARD_DIR"

wait_for() { # seconds, command...
  local limit=$1; shift
  for _ in $(seq $((limit * 20))); do "$@" && return 0; sleep 0.05; done
  return 1
}
