#!/usr/bin/env bash
# Installs the build tree into a staging folder and checks what a user gets:
# the launcher on the PATH, the program beside its library and catalogues, the
# desktop entry and the udev rule, and that the program loads the installed
# library. Usage: check_install.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
rm -rf "$work"
stage=$work/stage prefix=/opt/sparvel-test
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check_install: $*" >&2; exit 1; }
root=$stage$prefix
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
[ -f "$stage/etc/udev/rules.d/70-sparvel.rules" ] || fail "no udev rule"

# The installed program loads the installed library, not the build tree's.
resolved=$(ldd "$program" | awk '/libMorvaneController/ {print $3}')
[ "$resolved" = "$dir/libMorvaneController.so" ] || fail "library resolves to '$resolved'"

# The launcher gives the program a folder of the user's own and finds the
# program under any prefix: run it with a stand-in program that prints its args.
mv "$program" "$program.real"
printf '#!/bin/sh\necho "$@"\n' >"$program"
chmod +x "$program"
args=$(HOME=$work/home XDG_DATA_HOME= "$launcher" extra)
[ "$args" = "--home $work/home/.local/share/sparvel extra" ] || fail "launcher passed '$args'"
[ -d "$work/home/.local/share/sparvel" ] || fail "launcher made no settings folder"
args=$(HOME=$work/home "$launcher" --home /elsewhere)
[ "$args" = "--home /elsewhere" ] || fail "launcher overrode --home: '$args'"
echo "check_install: ok"
