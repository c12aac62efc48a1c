#!/usr/bin/env bash
# The setup program under Wine, silent, in a fresh Wine prefix of its own: it installs the
# programs into Program Files\Kelvane beside a vendor's skp.dll and set.ini that were there
# before, makes the empty upload log, and the installed kelvane-cli.exe runs; a second
# install keeps the upload log and never puts the demo's skp.dll over the vendor's; the
# uninstaller removes the programs, its entries and shortcuts, and leaves skp.dll, set.ini
# and Uplog.mdb. The demo component brings the stand-in where no skp.dll is.
#   windows_installer_test.sh SETUP_EXE PREFIX_DIR x86|x64 VERSION PROGRAM_DIR
set -euo pipefail
setup=$1
export WINEPREFIX=$2
arch=$3
version=$4
bin=$5
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

fail() { echo "FAIL: $*" >&2; exit 1; }
# Wine's server ends with the last program of the prefix, so waiting for it waits also for
# what a program started (the uninstaller runs from a copy of itself).
# A program is named by its Windows path, as scripts/wine-run does, so that Wine loads it
# directly rather than through its start.exe.
run() {
  local program=$1 status=0
  shift
  [[ $program != /* ]] || program="Z:${program//\//\\}"
  wine "$program" "$@" </dev/null || status=$?
  wineserver --wait
  return $status
}

rm -rf "$WINEPREFIX"
trap 'wineserver --kill 2>/dev/null || true' EXIT
wineboot --init </dev/null >/dev/null 2>&1 || fail "no Wine prefix in $WINEPREFIX"
wineserver --wait
if [ "$arch" = x64 ]; then
  win_dir='C:\Program Files\Kelvane'
  dir="$WINEPREFIX/drive_c/Program Files/Kelvane"
  key='Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kelvane'
else
  win_dir='C:\Program Files (x86)\Kelvane'
  dir="$WINEPREFIX/drive_c/Program Files (x86)/Kelvane"
  key='Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kelvane'
fi
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kelvane"
registered() { grep -qiF "[$key]" "$WINEPREFIX/system.reg"; }

# The vendor's library and the settings are there before Kelvane.
mkdir -p "$dir"
echo "vendor's device library" >"$dir/skp.dll"
printf '[set]\r\nupmode=0\r\n' >"$dir/set.ini"
cp "$dir/skp.dll" "$WINEPREFIX/vendor-skp.dll"
cp "$dir/set.ini" "$WINEPREFIX/set.ini"

run "$setup" /S || fail "silent install"
for f in kelvane-cli.exe Zentrik.dll Uninstall.exe Uplog.mdb; do
  [ -e "$dir/$f" ] || fail "$f missing after the install"
done
if [ -e "$bin/Kelvane.exe" ]; then
  [ -e "$dir/Kelvane.exe" ] || fail "Kelvane.exe missing after the install"
fi
[ ! -e "$dir/skp-demo.exe" ] || fail "the demo was installed unasked"
cmp -s "$dir/skp.dll" "$WINEPREFIX/vendor-skp.dll" || fail "skp.dll was replaced"
cmp -s "$dir/set.ini" "$WINEPREFIX/set.ini" || fail "set.ini was changed"
registered || fail "no uninstall entry"
compgen -G "$menu/*.lnk" >/dev/null || fail "no Start-menu entry"

out=$(run "$win_dir\\kelvane-cli.exe" log) || fail "kelvane-cli.exe log on the fresh install"
[ -z "$out" ] || fail "the fresh upload log is not empty: $out"
out=$(run "$win_dir\\kelvane-cli.exe" --version) || fail "kelvane-cli.exe --version"
[ "${out%$'\r'}" = "kelvane-cli $version" ] || fail "kelvane-cli.exe --version says: $out"

# Again, with the demo asked for: the upload log stays as it is, the vendor's library too.
# A mark that tells this log from a new empty one.
echo "kept" >>"$dir/Uplog.mdb"
cp "$dir/Uplog.mdb" "$WINEPREFIX/Uplog.mdb"
run "$setup" /S /DEMO || fail "second silent install"
cmp -s "$dir/Uplog.mdb" "$WINEPREFIX/Uplog.mdb" || fail "the second install changed Uplog.mdb"
cmp -s "$dir/skp.dll" "$WINEPREFIX/vendor-skp.dll" || fail "the demo replaced the vendor's skp.dll"

run "$dir/Uninstall.exe" /S || fail "silent uninstall"
for f in Kelvane.exe kelvane-cli.exe Zentrik.dll Uninstall.exe; do
  [ ! -e "$dir/$f" ] || fail "$f left by the uninstaller"
done
cmp -s "$dir/skp.dll" "$WINEPREFIX/vendor-skp.dll" || fail "the uninstaller touched skp.dll"
cmp -s "$dir/set.ini" "$WINEPREFIX/set.ini" || fail "the uninstaller touched set.ini"
cmp -s "$dir/Uplog.mdb" "$WINEPREFIX/Uplog.mdb" || fail "the uninstaller touched Uplog.mdb"
! registered || fail "the uninstall entry is left"
[ ! -e "$menu" ] || fail "the Start-menu folder is left"

# The demo component where no device library is: our stand-in with its disk, which the
# installed program reads.
run "$setup" /S /DEMO '/D=C:\KelvaneDemo' || fail "silent install of the demo"
for f in skp.dll skp-demo.exe skpdisk; do
  [ -e "$WINEPREFIX/drive_c/KelvaneDemo/$f" ] || fail "$f missing after the demo's install"
done
today=$(date +%Y%m%d)
wine 'C:\KelvaneDemo\kelvane-cli.exe' query --from "$today" --to "$today" <<<47104710 >/dev/null ||
  fail "kelvane-cli.exe query on the demo disk"
echo "PASS"
