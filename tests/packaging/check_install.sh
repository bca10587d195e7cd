#!/usr/bin/env bash
# Installs the build tree with scripts/install into staging folders and checks
# what a user gets: nothing written outside the staged prefix (the udev rule
# included), the launcher on the PATH, the program beside its library and
# catalogues, the desktop entry, the program loading the installed library,
# and a start without a home of one's own that says why it cannot start.
# Usage: check_install.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
source_dir=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work/no-sudo"
fail() { echo "check_install: $*" >&2; exit 1; }

# A staged install needs no root's rights: sudo here fails the install.
printf '#!/bin/sh\necho "sudo called: $*" >&2\nexit 1\n' >"$work/no-sudo/sudo"
chmod +x "$work/no-sudo/sudo"
install_staged() { # log, prefix  (DESTDIR from the environment)
  PATH=$work/no-sudo:$PATH SPARVEL_INSTALL_BUILD=$build \
    "$source_dir/scripts/install" "$2" >"$work/$1" 2>&1 || { cat "$work/$1"; fail "$1: install failed"; }
}
# Every path the install names lies under `inside`.
all_inside() { # log, inside
  local outside
  outside=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$work/$1" | grep -v "^$2/" || true)
  [ -z "$outside" ] || fail "$1: written outside $2: $outside"
  grep -q "^-- Installing: " "$work/$1" || fail "$1: installed nothing"
}

# Under DESTDIR, with a prefix of its own and with the system's prefix.
stage=$work/stage prefix=/opt/sparvel-test
DESTDIR=$stage install_staged destdir.log "$prefix"
all_inside destdir.log "$stage$prefix"
outside=$(find "$stage" \( -type f -o -type l \) | grep -v "^$stage$prefix/" || true)
[ -z "$outside" ] || fail "files outside the staged prefix: $outside"
DESTDIR=$work/stage-usr-local install_staged usr-local.log /usr/local
all_inside usr-local.log "$work/stage-usr-local/usr/local"
[ -f "$work/stage-usr-local/usr/local/lib/udev/rules.d/70-sparvel.rules" ] \
  || fail "no udev rule under the staged /usr/local"
# A prefix of the user's own, no DESTDIR: what the udev rule once missed.
install_staged own-prefix.log "$work/own-prefix"
all_inside own-prefix.log "$work/own-prefix"
for log in destdir.log usr-local.log own-prefix.log; do
  grep -q "copy it as root into /etc/udev/rules.d" "$work/$log" || fail "$log: no word on the rule"
done

root=$stage$prefix
[ -f "$root/lib/udev/rules.d/70-sparvel.rules" ] || fail "no udev rule under the prefix"
launcher=$root/bin/sparvel
[ -x "$launcher" ] || fail "no launcher in bin"
program=$(find "$root" -name Sparvel -type f)
[ -n "$program" ] && [ -x "$program" ] || fail "no program"
dir=$(dirname "$program")
[ -f "$dir/libMorvaneController.so" ] || fail "the library is not beside the program"
for lang in it en de; do
  [ -f "$dir/locale/$lang/LC_MESSAGES/default.mo" ] || fail "no $lang catalogue"
done
[ -f "$root/share/applications/sparvel.desktop" ] || fail "no desktop entry"
grep -qx 'Exec=sparvel' "$root/share/applications/sparvel.desktop" || fail "desktop entry starts something else"

# The installed program loads the installed library, not the build tree's.
resolved=$(ldd "$program" | awk '/libMorvaneController/ {print $3}')
[ "$resolved" = "$dir/libMorvaneController.so" ] || fail "library resolves to '$resolved'"

# A user whose home cannot be made (a system account's HOME=/nonexistent; a
# file stands in for it, since root could make /nonexistent): the program says
# why on standard error and ends with status 1, no window, no abort.
printf 'not a folder\n' >"$work/no-home"
mkdir -m 700 "$work/runtime"
status=0
HOME=$work/no-home XDG_DATA_HOME= SPARVEL_HOME= XDG_RUNTIME_DIR=$work/runtime \
  QT_QPA_PLATFORM=offscreen timeout 60 "$launcher" >"$work/no-home.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$work/no-home.out"; fail "without a home: exit status $status"; }
grep -q "^Sparvel: The settings cannot be kept in the program folder: $work/no-home/.local/share/sparvel cannot be made" \
  "$work/no-home.out" || { cat "$work/no-home.out"; fail "without a home: no message"; }
grep -q -- "--home DIR" "$work/no-home.out" || fail "without a home: no way out named"
# A settings file in the folder that cannot be written stops the start the same way.
mkdir -p "$work/blocked/Sparvel.ini"
status=0
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen timeout 60 \
  "$program" --home "$work/blocked" >"$work/blocked.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$work/blocked.out"; fail "unwritable settings: exit status $status"; }
grep -q "Unable to write to $work/blocked/Sparvel.ini" "$work/blocked.out" \
  || { cat "$work/blocked.out"; fail "unwritable settings: no message"; }

# Without a runtime folder of the user's own the single-instance lock lies in
# a shared one: a lock there that another user made stops the start with a
# message, where it once ended it at once with status 0 and no window.
if [ "$(id -u)" -eq 0 ]; then
  mkdir -m 1777 "$work/shared-tmp"
  : >"$work/shared-tmp/SparvelApplicationMutex-0.lock"
  chmod 666 "$work/shared-tmp/SparvelApplicationMutex-0.lock"
  chown 65534:65534 "$work/shared-tmp/SparvelApplicationMutex-0.lock"
  status=0
  XDG_RUNTIME_DIR=$work/shared-tmp QT_QPA_PLATFORM=offscreen timeout 60 \
    "$program" --home "$work/foreign-lock" >"$work/foreign-lock.out" 2>&1 || status=$?
  [ "$status" -eq 1 ] || { cat "$work/foreign-lock.out"; fail "foreign lock: exit status $status"; }
  grep -q "^Sparvel: Sparvel cannot tell whether it already runs for this user: .*SparvelApplicationMutex-0.lock belongs to user 65534" \
    "$work/foreign-lock.out" || { cat "$work/foreign-lock.out"; fail "foreign lock: no message"; }
fi

# The launcher gives the program a folder of the user's own and finds the
# program under any prefix: run it with a stand-in program that prints its args.
mv "$program" "$program.real"
printf '#!/bin/sh\necho "$@"\n' >"$program"
chmod +x "$program"
args=$(HOME=$work/home XDG_DATA_HOME= "$launcher" extra)
[ "$args" = "--home $work/home/.local/share/sparvel extra" ] || fail "launcher passed '$args'"
args=$(HOME=$work/home "$launcher" --home /elsewhere)
[ "$args" = "--home /elsewhere" ] || fail "launcher overrode --home: '$args'"
echo "check_install: ok"
