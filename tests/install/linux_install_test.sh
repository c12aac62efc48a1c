#!/usr/bin/env bash
# `cmake --install` of a build into a scratch root: a complete program directory with an empty
# upload log, the desktop entry and the commands pointing into it; the installed kelvane-cli
# works there; a second install keeps the upload log's exports and the device library put
# there by hand; the stand-in comes only on request and never over a library that is there.
# An earlier exporter's Access log is kept by the install, named on its output, and taken over by
# the first command that uses the log.
#   linux_install_test.sh BUILD_DIR GUI(ON|OFF) [ACCESS_LOG]
set -euo pipefail
build=$1
gui=$2
access=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=/opt/kelvane
dir=$prefix/lib/kelvane

fail() { echo "FAIL: $*" >&2; exit 1; }
install_into() { # ROOT [cmake -D options for the install script]
  local root=$1
  shift
  DESTDIR=$root cmake -DCMAKE_INSTALL_PREFIX=$prefix "$@" -P "$build/cmake_install.cmake" \
    >"$scratch/install.log" || { cat "$scratch/install.log" >&2; fail "install into $root"; }
}

# A fresh install: the program directory and nothing of the stand-in.
root=$scratch/root
install_into "$root"
pd=$root$dir
for f in kelvane-cli libzentrik.so Uplog.mdb; do
  [ -e "$pd/$f" ] || fail "$f missing in the program directory"
done
[ ! -e "$pd/libskp.so" ] && [ ! -e "$pd/skpdisk" ] || fail "the stand-in was installed unasked"
if [ "$gui" = ON ]; then
  [ -x "$pd/kelvane" ] || fail "kelvane missing"
  [ "$(readlink -f "$root$prefix/bin/kelvane")" = "$(readlink -f "$pd/kelvane")" ] ||
    fail "bin/kelvane is no link to the program"
  entry=$root$prefix/share/applications/kelvane.desktop
  grep -qx "Exec=\"$dir/kelvane\"" "$entry" || fail "desktop entry: $(grep Exec= "$entry")"
  [ -e "$root$prefix/share/icons/hicolor/scalable/apps/kelvane.svg" ] || fail "icon missing"
fi

# The installed command runs on the empty log, also through its link on the PATH.
out=$("$root$prefix/bin/kelvane-cli" log) || fail "kelvane-cli log on the fresh install"
[ -z "$out" ] || fail "the fresh upload log is not empty: $out"
"$pd/kelvane-cli" --version | grep -q '^kelvane-cli ' || fail "kelvane-cli --version"

# A technician puts the device library there (here our stand-in with a disk), and an export
# is logged; a second install keeps both.
mkdir "$scratch/home"
cp "$build/bin/libskp.so" "$pd/libskp.so"
"$build/bin/skp-demo" --today 20260110 --days 3 --count 2 "$pd/skpdisk" >/dev/null
HOME=$scratch/home "$pd/kelvane-cli" export --from 20260108 --to 20260110 <<<47104710 >/dev/null ||
  fail "export on the installed program directory"
before=$("$pd/kelvane-cli" log)
[ -n "$before" ] || fail "the export left no row in the upload log"
install_into "$root" -DKELVANE_INSTALL_DEMO=ON
[ "$("$pd/kelvane-cli" log)" = "$before" ] || fail "the second install changed the upload log"
cmp -s "$build/bin/libskp.so" "$pd/libskp.so" || fail "the second install replaced libskp.so"

# On request the stand-in and its demo disk come into a directory without a device library,
# and the installed program reads the disk.
root=$scratch/demo
install_into "$root" -DKELVANE_INSTALL_DEMO=ON
pd=$root$dir
[ -e "$pd/libskp.so" ] && [ -d "$pd/skpdisk" ] || fail "the stand-in was not installed on request"
today=$(date +%Y%m%d)
"$pd/kelvane-cli" query --from "$today" --to "$today" <<<47104710 >/dev/null ||
  fail "kelvane-cli query on the demo disk"
# Installed over a workstation whose upload log is an earlier exporter's Access database.
if [ -n "$access" ]; then
  root=$scratch/takeover
  pd=$root$dir
  mkdir -p "$pd"
  cp "$access" "$pd/Uplog.mdb"
  install_into "$root"
  cmp -s "$access" "$pd/Uplog.mdb" || fail "the install changed the Access upload log"
  grep -q "Access database: Kelvane takes it over" "$scratch/install.log" ||
    fail "the install did not say that the Access log will be taken over"
  "$pd/kelvane-cli" log >/dev/null 2>"$scratch/takeover.err" || fail "kelvane-cli log after the take-over"
  grep -q "Uplog.access.mdb" "$scratch/takeover.err" || fail "the take-over was not told"
  cmp -s "$access" "$pd/Uplog.access.mdb" || fail "the original was not kept"
fi
echo "PASS"
