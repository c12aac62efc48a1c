#!/usr/bin/env bash
# The setup program under Wine, silent, in a fresh Wine prefix of its own: it installs the
# programs (stripped) into Program Files\Kelvane beside a vendor's skp.dll and set.ini that were
# there before, makes the empty upload log, and the installed kelvane-cli.exe runs; a second
# install keeps the upload log and never puts the demo's skp.dll over the vendor's; the
# uninstaller removes the programs, the exporters' lock, its entries and shortcuts, and leaves
# skp.dll, set.ini and Uplog.mdb. The demo component brings the stand-in where no skp.dll is,
# in a folder of a Chinese name, where the installed program queries, exports and logs; the
# uninstaller takes the demo away (but not a vendor's skp.dll put over it), so that the next
# install finds no device library. A step that fails makes a silent install fail and say why.
#   windows_installer_test.sh SETUP_EXE PREFIX_DIR x86|x64 VERSION PROGRAM_DIR OBJDUMP
set -euo pipefail
setup=$1
export WINEPREFIX=$2
arch=$3
version=$4
bin=$5
objdump=$6
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Wine reads the Chinese folder names of the command lines below as UTF-8.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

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
# Stripped: the debug information stays in the build directory.
for f in kelvane-cli.exe Zentrik.dll Kelvane.exe; do
  [ -e "$dir/$f" ] || continue
  ! "$objdump" -h "$dir/$f" | grep -q '\.debug_' || fail "$f is installed with its debug information"
done
grep -qF "\"DisplayVersion\"=\"$version\"" "$WINEPREFIX/system.reg" ||
  fail "Add/Remove Programs shows no version $version"

# Again, with the demo asked for: the upload log stays as it is, the vendor's library too.
# A mark that tells this log from a new empty one.
echo "kept" >>"$dir/Uplog.mdb"
cp "$dir/Uplog.mdb" "$WINEPREFIX/Uplog.mdb"
run "$setup" /S /DEMO || fail "second silent install"
cmp -s "$dir/Uplog.mdb" "$WINEPREFIX/Uplog.mdb" || fail "the second install changed Uplog.mdb"
cmp -s "$dir/skp.dll" "$WINEPREFIX/vendor-skp.dll" || fail "the demo replaced the vendor's skp.dll"

# The exporters' lock, which Kelvane's exports leave beside the log.
: >"$dir/Uplog.mdb.lock"
run "$dir/Uninstall.exe" /S || fail "silent uninstall"
for f in Kelvane.exe kelvane-cli.exe Zentrik.dll Uninstall.exe Uplog.mdb.lock; do
  [ ! -e "$dir/$f" ] || fail "$f left by the uninstaller"
done
cmp -s "$dir/skp.dll" "$WINEPREFIX/vendor-skp.dll" || fail "the uninstaller touched skp.dll"
cmp -s "$dir/set.ini" "$WINEPREFIX/set.ini" || fail "the uninstaller touched set.ini"
cmp -s "$dir/Uplog.mdb" "$WINEPREFIX/Uplog.mdb" || fail "the uninstaller touched Uplog.mdb"
! registered || fail "the uninstall entry is left"
[ ! -e "$menu" ] || fail "the Start-menu folder is left"

# The demo component where no device library is, in a folder of a Chinese name: our stand-in
# with its disk, which the installed program queries and exports from, with Chinese names in
# its working directory as well.
demo_win='C:\开票软件\Kelvane'
demo="$WINEPREFIX/drive_c/开票软件/Kelvane"
run "$setup" /S /DEMO "/D=$demo_win" || fail "silent install of the demo"
for f in skp.dll skp-demo.exe skpdisk/disk.ini Uplog.mdb; do
  [ -e "$demo/$f" ] || fail "$f missing after the demo's install"
done
today=$(date +%Y%m%d)
mkdir -p "$WINEPREFIX/drive_c/开票软件/工作目录"
(
  cd "$WINEPREFIX/drive_c/开票软件/工作目录"
  wine "$demo_win\kelvane-cli.exe" query --from "$today" --to "$today" <<<47104710 >/dev/null ||
    fail "kelvane-cli.exe query on the demo disk"
  wine "$demo_win\kelvane-cli.exe" export --from "$today" --to "$today" <<<47104710 >/dev/null ||
    fail "kelvane-cli.exe export from the demo disk"
  out=$(wine "$demo_win\kelvane-cli.exe" log </dev/null) || fail "kelvane-cli.exe log after the export"
  [ -n "$out" ] || fail "the upload log holds no export"
) || exit 1
compgen -G "$WINEPREFIX/drive_c/OutPutFile/taxML_JDCXSFP_*.xml" >/dev/null || fail "no export file"
[ -e "$demo/Uplog.mdb.lock" ] || fail "the export took no lock beside the upload log"
cp "$demo/Uplog.mdb" "$WINEPREFIX/demo-Uplog.mdb"

# The uninstaller takes the demo away with the lock, and keeps the log of the exports.
run "$demo/Uninstall.exe" /S || fail "silent uninstall of the demo"
for f in skp.dll skp-demo.exe skpdisk Uplog.mdb.lock kelvane-cli.exe; do
  [ ! -e "$demo/$f" ] || fail "$f left by the uninstaller of the demo"
done
cmp -s "$demo/Uplog.mdb" "$WINEPREFIX/demo-Uplog.mdb" || fail "the uninstaller touched Uplog.mdb"

# Installed again without the demo, the program finds no device library, as it should.
run "$setup" /S "/D=$demo_win" || fail "install after the demo's removal"
[ ! -e "$demo/skp.dll" ] || fail "skp.dll is there without the demo"
if wine "$demo_win\kelvane-cli.exe" query --from "$today" --to "$today" </dev/null >/dev/null 2>&1; then
  fail "kelvane-cli.exe queried without a device library"
fi
run "$demo/Uninstall.exe" /S || fail "silent uninstall after the demo's removal"

# A vendor's skp.dll put over the demo's is never removed.
run "$setup" /S /DEMO "/D=$demo_win" || fail "second install of the demo"
echo "vendor's device library" >"$demo/skp.dll"
run "$demo/Uninstall.exe" /S || fail "silent uninstall over a vendor's skp.dll"
[ "$(cat "$demo/skp.dll")" = "vendor's device library" ] || fail "the uninstaller removed a vendor's skp.dll"
[ ! -e "$demo/skp-demo.exe" ] || fail "skp-demo.exe left by the uninstaller"

# A step that fails: a folder where the upload log belongs. The silent install fails and says
# why in its log.
broken_win='C:\开票软件\损坏'
mkdir -p "$WINEPREFIX/drive_c/开票软件/损坏/Uplog.mdb"
status=0
run "$setup" /S "/D=$broken_win" || status=$?
[ "$status" -eq 2 ] || fail "a silent install whose upload log failed exits with $status"
log=$(find "$WINEPREFIX/drive_c/users" -name Kelvane-Setup.log | head -n 1)
[ -n "$log" ] || fail "the failed install left no Kelvane-Setup.log"
iconv -f UTF-16 -t UTF-8 "$log" | grep -qF "未能在 $broken_win 中创建上传日志 Uplog.mdb" ||
  fail "Kelvane-Setup.log does not say why: $(iconv -f UTF-16 -t UTF-8 "$log")"
echo "PASS"
