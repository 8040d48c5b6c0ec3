#!/usr/bin/env bash
# vortex-<version>-setup.exe under wine, silent, in a fresh prefix (WINEARCH=win32 for
# 32-bit Windows, else 64-bit Windows):
# - /S /AllUsers: vortex.scr of the system's bitness in System32, the uninstaller in
#   Program Files, the "Apps and features" entry in HKLM (the 64-bit view on 64-bit
#   Windows), Vortex selected as the user's saver; the installed saver runs (/s) and
#   a key ends it; /S uninstall removes all of it and keeps the settings file;
# - /S /CurrentUser: vortex.scr and the uninstaller in the user's programs folder,
#   the entry in HKCU, Vortex selected in place of the saver chosen before; its dialog
#   opens (/c); /S /RemoveSettings uninstall brings that saver back and leaves the
#   prefix's files as they were before the install, the settings file gone too.
# Usage: tests/win/installer_test.sh dist/vortex-VERSION-setup.exe
SETUP=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh" "$SETUP"
start_wine

UNINSTALL_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Vortex'
DRIVE_C=$WINEPREFIX/drive_c
version=$(sed -n 's/^project(Vortex VERSION \([0-9.]*\).*/\1/p' "$WIN_TESTS/../../CMakeLists.txt")
bits=64
[ "$WINEARCH" = win32 ] && bits=32
# The registry as a 64-bit program sees it on 64-bit Windows.
reg_value() { # KEY VALUE
  wine reg query "$1" /v "$2" /reg:"$bits" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
reg_key_exists() { wine reg query "$1" /reg:"$bits" >/dev/null 2>&1; }
# Every file of the prefix's drive C as they stand, but the temporary ones and the
# .pnf files, which wine's setup makes from its .inf files when it first needs them.
files() { (cd "$DRIVE_C" && find . -type f ! -ipath '*/temp/*' ! -iname '*.pnf' | sort); }
# Runs the installer or an uninstaller silently; an uninstaller hands over to a copy
# of itself and returns at once, so wait until its files are gone.
run_silent() {
  local status=0
  timeout 120 wine "$@" || status=$?
  [ "$status" -eq 0 ] || fail "$(basename "$1") $* ended with status $status"
}
pe_bits() { file -b "$1" | grep -q '^PE32+' && echo 64 || echo 32; }

before=$(files)

# All users.
run_silent "$SETUP" /S /AllUsers
installed=$DRIVE_C/windows/system32/vortex.scr
[ -f "$installed" ] || fail "no vortex.scr in System32"
[ "$(pe_bits "$installed")" = "$bits" ] || fail "System32 holds a $(pe_bits "$installed")-bit vortex.scr"
[ "$bits" = 32 ] || [ ! -e "$DRIVE_C/windows/syswow64/vortex.scr" ] || fail "vortex.scr in SysWOW64"
program_files="Program Files"
uninstaller="$DRIVE_C/$program_files/Vortex/uninstall.exe"
[ -f "$uninstaller" ] || fail "no uninstaller in $program_files\\Vortex: $(ls "$DRIVE_C/$program_files")"
key="HKLM\\$UNINSTALL_KEY"
[ "$(reg_value "$key" DisplayName)" = "Vortex screen saver" ] || fail "no Apps and features entry in HKLM"
[ "$(reg_value "$key" DisplayVersion)" = "$version" ] || fail "DisplayVersion is not $version"
[ "$(reg_value "$key" Publisher)" = "The Vortex developers" ] || fail "no publisher"
[ "$(reg_value "$key" DisplayIcon)" = 'C:\windows\system32\vortex.scr,0' ] ||
  fail "DisplayIcon: $(reg_value "$key" DisplayIcon)"
[ "$(reg_value "$key" QuietUninstallString)" = '"C:\Program Files\Vortex\uninstall.exe" /S /AllUsers' ] ||
  fail "QuietUninstallString: $(reg_value "$key" QuietUninstallString)"
[ "$(( $(reg_value "$key" EstimatedSize) ))" -gt 100 ] || fail "EstimatedSize: $(reg_value "$key" EstimatedSize)"
! reg_key_exists "HKCU\\$UNINSTALL_KEY" || fail "an entry in HKCU too"
[ "$(reg_value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" = 'C:\windows\system32\vortex.scr' ] ||
  fail "Vortex is not the user's screen saver"
pass "/S /AllUsers: the $bits-bit vortex.scr in System32, the entry in HKLM, Vortex selected"

# Started by its Windows path, as the desktop starts it. Debian's wine would run a .scr
# through a 32-bit start, which sees SysWOW64 as System32: the 64-bit loader runs it.
SCR='C:\windows\system32\vortex.scr'
[ "$bits" = 64 ] && SCR_LOADER=/usr/lib/wine/wine64
xdotool mousemove 640 360
start_scr /s
run=$SCR_PID
wait_for rain_started 60 || fail "the installed saver shows no rain: $(scr_windows) $(stderr_of "$run")"
xdotool key shift
wait_exit "$run" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "the installed saver ended with status $EXIT_STATUS"
[ -f "$SETTINGS_FILE" ] || fail "the run wrote no settings"
pass "the installed saver runs and a key ends it"

run_silent "C:\\Program Files\\Vortex\\uninstall.exe" /S /AllUsers
wait_for '[ ! -e "$uninstaller" ] && ! reg_key_exists "HKLM\\$UNINSTALL_KEY"' 60 ||
  fail "the uninstaller did not finish"
[ -f "$SETTINGS_FILE" ] || fail "the uninstaller removed the settings"
[ -z "$(reg_value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" ] || fail "SCRNSAVE.EXE left behind"
left=$(comm -13 <(echo "$before") <(files) | grep -v '/VortexS.txt$' || true)
[ -z "$left" ] || fail "the uninstaller left: $left"
pass "/S uninstall removes every file and value it added and keeps the settings"

# Just me, with another saver chosen before.
other_saver='C:\windows\system32\other.scr'
wine reg add 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE /d "$other_saver" /f >/dev/null 2>&1 ||
  fail "cannot choose another saver"
run_silent "$SETUP" /S /CurrentUser
user_programs="$DRIVE_C/users/$(whoami)/AppData/Local/Programs/Vortex"
[ -f "$user_programs/vortex.scr" ] && [ -f "$user_programs/uninstall.exe" ] ||
  fail "not in the user's programs folder: $(files | grep -i vortex)"
[ "$(pe_bits "$user_programs/vortex.scr")" = "$bits" ] || fail "not the $bits-bit vortex.scr"
[ ! -e "$DRIVE_C/windows/system32/vortex.scr" ] || fail "a copy in System32"
key="HKCU\\$UNINSTALL_KEY"
[ "$(reg_value "$key" DisplayName)" = "Vortex screen saver" ] || fail "no Apps and features entry in HKCU"
! reg_key_exists "HKLM\\$UNINSTALL_KEY" || fail "an entry in HKLM too"
scr_path=$(reg_value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)
[ "$(winepath -u "$scr_path" 2>/dev/null)" -ef "$user_programs/vortex.scr" ] ||
  fail "Vortex is not the user's screen saver: $scr_path"
pass "/S /CurrentUser: vortex.scr in the user's programs folder, the entry in HKCU, Vortex selected"

SCR=$user_programs/vortex.scr
SCR_LOADER=wine
start_scr /c
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "the installed saver's dialog did not open"
focus_dialog
xdotool key Escape
wait_exit "$dialog" 10
pass "the installed saver's dialog opens"

run_silent "$(reg_value "$key" InstallLocation)\\uninstall.exe" /S /CurrentUser /RemoveSettings
wait_for '[ ! -e "$user_programs" ] && ! reg_key_exists "HKCU\\$UNINSTALL_KEY"' 60 ||
  fail "the uninstaller did not finish: $(ls -A "$user_programs" 2>&1)"
[ "$(reg_value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" = "$other_saver" ] ||
  fail "the saver chosen before is not back: $(reg_value 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)"
[ "$(files)" = "$before" ] ||
  fail "the prefix differs from before: $(diff <(echo "$before") <(files) | head)"
pass "/S /RemoveSettings uninstall brings the saver chosen before back and leaves the files as they were"
