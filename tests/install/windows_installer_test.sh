#!/usr/bin/env bash
# The setup program under Wine, silent, in a fresh Wine prefix of its own: it installs the
# programs (stripped) into Program Files (x86)\Kelvane beside a vendor's skp.dll and set.ini
# that were there before, makes the empty upload log and the log-on task, and the installed
# kelvane-cli.exe runs; a second install keeps the upload log and never puts the demo's skp.dll
# over the vendor's; the uninstaller removes the programs, the exporters' lock, the task, its
# entries and shortcuts, and leaves skp.dll, set.ini and Uplog.mdb. The width installed is that
# of the skp.dll in the folder, 32-bit without one, or the one /WIDTH= forces. The demo
# component brings the stand-in where no skp.dll is, in a folder of a Chinese name, where the
# installed program queries, exports and logs; the uninstaller takes the demo away (but not a
# vendor's skp.dll put over it), so that the next install finds no device library. A step that
# fails, and a width that cannot be installed, make a silent install fail and say why.
#   windows_installer_test.sh SETUP_EXE PREFIX_DIR VERSION FILES32 FILES64 OBJDUMP
# FILES32 and FILES64: the programs of each width, as the setup program holds them.
set -euo pipefail
setup=$1
prefix=$2
export WINEPREFIX=$prefix
version=$3
files32=$4
files64=$5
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

# The width of a PE file: 32 or 64.
width() {
  case $("$objdump" -f "$1") in
    *"file format pei-i386"*) echo 32 ;;
    *"file format pei-x86-64"*) echo 64 ;;
    *) echo "not a program" ;;
  esac
}
# Fails unless the programs installed in $1 are all of the width $2.
expect_width() {
  local f
  for f in Kelvane.exe kelvane-cli.exe Zentrik.dll; do
    [ -e "$1/$f" ] || continue
    [ "$(width "$1/$f")" = "$2" ] || fail "$3: $f is $(width "$1/$f"), not $2-bit"
  done
}
# The setup program's failure log of the last silent install, UTF-8.
failure_log() {
  local log
  log=$(find "$WINEPREFIX/drive_c/users" -name Kelvane-Setup.log | head -n 1)
  [ -n "$log" ] || fail "the failed install left no Kelvane-Setup.log"
  iconv -f UTF-16 -t UTF-8 "$log"
}
# One element of the log-on task's definition.
task_field() {
  xmllint --xpath "string(//*[local-name()='$1'])" "$dir/Kelvane-autostart.xml"
}

rm -rf "$prefix" "$prefix-32"
trap 'for p in "$prefix" "$prefix-32"; do WINEPREFIX=$p wineserver --kill 2>/dev/null || true; done' EXIT
wineboot --init </dev/null >/dev/null 2>&1 || fail "no Wine prefix in $WINEPREFIX"
wineserver --wait
# The default folder of either width: the 32-bit Program Files, and the uninstall entry in the
# 32-bit registry view.
win_dir='C:\Program Files (x86)\Kelvane'
dir="$WINEPREFIX/drive_c/Program Files (x86)/Kelvane"
key='Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kelvane'
task="$WINEPREFIX/drive_c/windows/system32/tasks/Kelvane"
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
if [ -e "$files32/Kelvane.exe" ]; then
  [ -e "$dir/Kelvane.exe" ] || fail "Kelvane.exe missing after the install"
  # Kelvane starts at log-on through a task for the Users group, with the highest rights,
  # without a time limit. Wine keeps the task but not its definition, which is read from the
  # file that the setup program registered.
  [ -e "$task" ] || fail "no log-on task"
  xmllint --noout "$dir/Kelvane-autostart.xml" || fail "the task's definition is no XML"
  [ "$(task_field Command)" = "\"$win_dir\\Kelvane.exe\"" ] ||
    fail "the log-on task starts $(task_field Command)"
  [ "$(task_field GroupId)" = S-1-5-32-545 ] || fail "the log-on task is for $(task_field GroupId)"
  [ "$(task_field RunLevel)" = HighestAvailable ] || fail "the log-on task runs $(task_field RunLevel)"
  [ "$(task_field ExecutionTimeLimit)" = PT0S ] || fail "the log-on task ends after a time"
  xmllint --xpath "//*[local-name()='LogonTrigger']" "$dir/Kelvane-autostart.xml" >/dev/null ||
    fail "the task does not start at log-on"
fi
# A file that is no library: the usual width.
expect_width "$dir" 32 "beside an skp.dll that is no library"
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
for f in Kelvane.exe kelvane-cli.exe Zentrik.dll Uninstall.exe Uplog.mdb.lock Kelvane-autostart.xml; do
  [ ! -e "$dir/$f" ] || fail "$f left by the uninstaller"
done
[ ! -e "$task" ] || fail "the log-on task is left"
cmp -s "$dir/skp.dll" "$WINEPREFIX/vendor-skp.dll" || fail "the uninstaller touched skp.dll"
cmp -s "$dir/set.ini" "$WINEPREFIX/set.ini" || fail "the uninstaller touched set.ini"
cmp -s "$dir/Uplog.mdb" "$WINEPREFIX/Uplog.mdb" || fail "the uninstaller touched Uplog.mdb"
! registered || fail "the uninstall entry is left"
[ ! -e "$menu" ] || fail "the Start-menu folder is left"

# The demo component where no device library is, in a folder of a Chinese name: our stand-in
# with its disk, which the installed program queries and exports from, with Chinese names in
# its working directory as well; 64-bit, as asked, the stand-in too.
demo_win='C:\开票软件\Kelvane'
demo="$WINEPREFIX/drive_c/开票软件/Kelvane"
run "$setup" /S /DEMO /WIDTH=64 "/D=$demo_win" || fail "silent install of the demo"
for f in skp.dll skp-demo.exe skpdisk/disk.ini Uplog.mdb; do
  [ -e "$demo/$f" ] || fail "$f missing after the demo's install"
done
expect_width "$demo" 64 "the demo with /WIDTH=64"
[ "$(width "$demo/skp.dll")" = 64 ] || fail "the 64-bit demo installed a $(width "$demo/skp.dll")-bit skp.dll"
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

# The width: that of the skp.dll in the folder, 32-bit without one, or the one /WIDTH= forces.
# Each case in a folder of its own: library (32, 64 or none), switch, width expected.
while read -r library switch expected; do
  name="$library${switch//[\/=]/}"
  case_win="C:\\宽度\\$name"
  case_dir="$WINEPREFIX/drive_c/宽度/$name"
  mkdir -p "$case_dir"
  case $library in
    32) cp "$files32/skp.dll" "$case_dir/" ;;
    64) cp "$files64/skp.dll" "$case_dir/" ;;
  esac
  args=(/S)
  [ "$switch" = - ] || args+=("$switch")
  run "$setup" "${args[@]}" "/D=$case_win" || fail "silent install beside skp.dll of $library ($switch)"
  expect_width "$case_dir" "$expected" "beside skp.dll of $library ($switch)"
  if [ "$library" = "$expected" ]; then
    out=$(run "$case_win\\kelvane-cli.exe" check 2>&1) || true
    grep -q "^设备库：OK" <<<"$out" ||
      fail "the $expected-bit kelvane-cli.exe cannot load the $library-bit skp.dll: $out"
  fi
  run "$case_dir/Uninstall.exe" /S || fail "silent uninstall beside skp.dll of $library"
done <<'CASES'
none - 32
32 - 32
64 - 64
32 /WIDTH=64 64
64 /WIDTH=32 32
none /WIDTH=64 64
CASES

# A width that is none fails before anything is installed, and says why.
status=0
run "$setup" /S /WIDTH=86 '/D=C:\宽度\无效' || status=$?
[ "$status" -eq 2 ] || fail "a silent install with /WIDTH=86 exits with $status"
[ ! -e "$WINEPREFIX/drive_c/宽度/无效" ] || fail "a silent install with /WIDTH=86 installed"
failure_log | grep -qF "/WIDTH=86 无效" || fail "Kelvane-Setup.log does not say why: $(failure_log)"

# A step that fails: a folder where the upload log belongs. The silent install fails and says
# why in its log.
broken_win='C:\开票软件\损坏'
mkdir -p "$WINEPREFIX/drive_c/开票软件/损坏/Uplog.mdb"
status=0
run "$setup" /S "/D=$broken_win" || status=$?
[ "$status" -eq 2 ] || fail "a silent install whose upload log failed exits with $status"
failure_log | grep -qF "未能在 $broken_win 中创建上传日志 Uplog.mdb" ||
  fail "Kelvane-Setup.log does not say why: $(failure_log)"

# A 32-bit Windows: the 32-bit programs into its one Program Files, never the 64-bit ones.
export WINEPREFIX=$prefix-32
WINEARCH=win32 wineboot --init </dev/null >/dev/null 2>&1 || fail "no 32-bit Wine prefix in $WINEPREFIX"
wineserver --wait
status=0
run "$setup" /S /WIDTH=64 || status=$?
[ "$status" -eq 2 ] || fail "/WIDTH=64 on a 32-bit Windows exits with $status"
failure_log | grep -qF "这是 32 位的 Windows" || fail "Kelvane-Setup.log does not say why: $(failure_log)"
[ ! -e "$WINEPREFIX/drive_c/Program Files/Kelvane" ] || fail "/WIDTH=64 installed on a 32-bit Windows"
run "$setup" /S || fail "silent install on a 32-bit Windows"
expect_width "$WINEPREFIX/drive_c/Program Files/Kelvane" 32 "on a 32-bit Windows"
echo "PASS"
