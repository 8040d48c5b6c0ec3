#!/usr/bin/env bash
# vortex-<version>-setup.exe under wine, in a fresh prefix (WINEARCH=win32 for 32-bit
# Windows, else 64-bit Windows), installed and uninstalled in turn, silently:
# - just me: vortex.scr, the uninstaller, LICENSE.txt and README.txt in the user's
#   programs folder, the entry in HKCU with the release's own version, Vortex selected
#   in place of the saver chosen before; its dialog opens; the uninstaller refuses a
#   mode flag that is not its install's and says which one is; a newer version is kept
#   unless /Downgrade; the release before (2.1) is replaced; the same version again is
#   fine;
# - all users over it: the just-me copy, its folders and its entry go, the saver chosen
#   before is still the one to come back; an upgrade keeps another saver the user
#   chose, /SelectSaver selects Vortex; just me over all users is refused;
# - all users again over a running saver: the saver is ended and vortex.scr replaced;
# - the uninstaller without a flag, over a running saver: the saver chosen before is
#   back, the files and folders are as before the first install but the settings;
# - just me once more, uninstalled by its QuietUninstallString with /RemoveSettings:
#   everything as before, the settings file too;
# - just me with its dialog open, uninstalled: what is in use goes at the restart, and
#   the exit status says so (3010);
# - either mode installed again over its open dialog (3010), the dialog closed, then
#   uninstalled: the waiting rename is cancelled, and after the restart (wineboot -r:
#   the wine server lives on, -p) no vortex.scr comes back; nor when the waiting copy
#   is held open;
# - /D= with spaces and letters beyond ASCII names the program's folder (for all users
#   vortex.scr stays in System32); folders there before the install (an empty
#   programs folder of the user's, the folder /D= names) stay after the uninstall; an
#   upgrade into another folder moves the install and the saver with it.
# Then through the pages, as a user: all users with the saver unticked, Back, just me,
# where the box is ticked and greyed for good, the folder page showing the folder;
# the space each page shows, the titles, the branding; then again over its open
# dialog, as an upgrade that keeps the user's saver, to a Finish page that offers the
# restart with "later" chosen and says what the restart does; the uninstaller's pages,
# the space they free; each page shot (to $INSTALLER_SHOTS if set).
# About two minutes in either prefix on a quiet machine, five under load.
# Usage: tests/win/installer_test.sh dist/vortex-VERSION-setup.exe
SETUP=$(readlink -f "$1")
source "$(dirname "$0")/lib.sh" "$SETUP"
start_wine

UNINSTALL_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Vortex'
DESKTOP_KEY='HKCU\Control Panel\Desktop'
DRIVE_C=$WINEPREFIX/drive_c
version=$(sed -n 's/^project(Vortex VERSION \([0-9.]*\).*/\1/p' "$WIN_TESTS/../../CMakeLists.txt")
bits=64
[ "$WINEARCH" = win32 ] && bits=32
# The registry as a 64-bit program sees it on 64-bit Windows.
reg_value() { # KEY VALUE
  wine reg query "$1" /v "$2" /reg:"$bits" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
# A string value as it is, letters beyond ASCII too: reg query prints in the console's
# code page, reg export in UTF-16.
reg_text() { # KEY VALUE
  local file="$E2E_TMP/value.reg"
  rm -f "$file"
  wine reg export "$1" "$(winepath -w "$file" 2>/dev/null)" /y /reg:"$bits" >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | sed -n "s/^\"$2\"=\"\(.*\)\"\$/\1/p" |
    sed 's/\\"/"/g; s/\\\\/\\/g'
}
reg_key_exists() { wine reg query "$1" /reg:"$bits" >/dev/null 2>&1; }
reg_set() { wine reg add "$1" /v "$2" /d "$3" /f /reg:"$bits" >/dev/null 2>&1 || fail "cannot set $2"; }
saver() { reg_text "$DESKTOP_KEY" SCRNSAVE.EXE; }
# The renames Windows makes when it restarts.
pending_renames() {
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations /reg:"$bits" 2>/dev/null | tr -d '\r'
}
# Those of other files, one name a line.
other_renames() {
  pending_renames | sed -n 's/.*REG_MULTI_SZ *//p' | sed 's/\\0/\n/g' | grep -viF vortex.scr | grep . | sort -u || true
}
# Every file and folder of the prefix's drive C as they stand, but the temporary ones
# and the .pnf files, which wine's setup makes from its .inf files when it first needs
# them.
tree() {
  (cd "$DRIVE_C" && find . -mindepth 1 ! -ipath '*/temp/*' ! -iname temp ! -iname '*.pnf' \
    -printf '%y %p\n' | sort)
}
# What differs from the tree $1, the settings file aside when $2 is "keep".
changes() {
  diff <(echo "$1") <(tree) | grep '^[<>]' | { [ "${2:-}" = keep ] && grep -v '/VortexS.txt$' || cat; } || true
}
# Runs a program under wine and checks its exit status ($1).
run_expect() {
  local want=$1 status=0
  shift
  timeout 120 wine "$@" || status=$?
  [ "$status" -eq "$want" ] || fail "$(basename "$1") ${*:2} ended with status $status, not $want"
}
# An uninstaller hands over to a copy of itself and returns at once: waits until its
# install's entry ($1, the key) is gone.
uninstall() { # KEY UNINSTALLER ARGS...
  local key=$1
  shift
  run_expect 0 "$@"
  wait_for "! reg_key_exists '$key'" 60 || fail "the uninstaller did not finish"
  wait_for "[ ! -e $(printf %q "$(winepath -u "$1" 2>/dev/null)") ]" 20 || fail "the uninstaller is still there"
}
pe_bits() { file -b "$1" | grep -q '^PE32+' && echo 64 || echo 32; }
kib() { echo $((($(stat -c %s "$1") + 1023) / 1024)); }
# The entry's EstimatedSize against the files, in KiB; each may round its own way.
size_is() { # KEY FILE...
  local want=0 file got
  for file in "${@:2}"; do want=$((want + $(kib "$file"))); done
  got=$(($(reg_value "$1" EstimatedSize)))
  [ "$got" -ge $((want - $#)) ] && [ "$got" -le "$want" ] ||
    fail "EstimatedSize is $got KiB for $want KiB of files"
}
# The installed saver, started by its Windows path as the desktop starts it; $SAVER_PID.
# Debian's wine would run a .scr through a 32-bit start, which sees SysWOW64 as
# System32: the 64-bit loader runs it.
start_installed_saver() {
  SCR=$1
  SCR_LOADER=wine
  [ "$bits" = 64 ] && SCR_LOADER=/usr/lib/wine/wine64
  xdotool mousemove 640 360
  start_scr /s
  SAVER_PID=$SCR_PID
  wait_for rain_started 60 || fail "the installed saver shows no rain: $(scr_windows) $(stderr_of "$SAVER_PID")"
}

# The pages and message boxes, read by a probe: the screenshots go to $INSTALLER_SHOTS
# when it is set.
TEXTS="$E2E_TMP/window_texts.exe"
"$MINGW_GCC" -O2 -o "$TEXTS" "$WIN_TESTS/window_texts.c" || fail "cannot build the window probe"
shots=${INSTALLER_SHOTS:-$E2E_TMP}
mkdir -p "$shots"
page() { wine "$TEXTS" "$1" 2>/dev/null | tr -d '\r'; }
wait_page() { # TITLE TEXT
  wait_for "page '$1' | grep -qF '|$2'" 60 || fail "no page with '$2': $(page "$1")"
}
control_rect() { # TITLE TEXT: "x y width height"
  page "$1" | awk -F'|' -v text="$2" '$5 == text { print $4; exit }'
}
click() { # TITLE TEXT
  local x y w h
  read -r x y w h < <(control_rect "$1" "$2") || fail "no control '$2': $(page "$1")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  sleep 0.5
}
shot() { # TITLE NAME
  local x y w h
  read -r x y w h < <(page "$1" | head -n1 | cut -d'|' -f2)
  import -window root -crop "${w}x$h+$x+$y" +repage "$shots/installer-$bits-$2.png"
}
# Runs the uninstaller that an entry's QuietUninstallString names, with more arguments.
quiet_uninstall() { # KEY ARGS...
  local key=$1 quiet
  quiet=$(reg_text "$key" QuietUninstallString)
  eval "set -- ${quiet//\\/\\\\} \"\${@:2}\""
  uninstall "$key" "$@"
}

other_saver='C:\windows\system32\other.scr'
reg_set "$DESKTOP_KEY" SCRNSAVE.EXE "$other_saver"
before=$(tree)
user_folder="$DRIVE_C/users/$(whoami)/AppData/Local/Programs/Vortex"
system_scr=$DRIVE_C/windows/system32/vortex.scr
system_uninstaller="$DRIVE_C/Program Files/Vortex/uninstall.exe"
hkcu="HKCU\\$UNINSTALL_KEY"
hklm="HKLM\\$UNINSTALL_KEY"

# Just me.
run_expect 0 "$SETUP" /S /CurrentUser
[ -f "$user_folder/vortex.scr" ] && [ -f "$user_folder/uninstall.exe" ] ||
  fail "not in the user's programs folder: $(changes "$before")"
[ "$(pe_bits "$user_folder/vortex.scr")" = "$bits" ] || fail "not the $bits-bit vortex.scr"
[ ! -e "$system_scr" ] || fail "a copy in System32"
[ "$(reg_value "$hkcu" DisplayName)" = "Vortex screen saver" ] || fail "no Apps and features entry in HKCU"
# Each release its own version: 2.1 was two releases.
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the version $version has no patch number"
[ "$(reg_value "$hkcu" DisplayVersion)" = "$version" ] || fail "DisplayVersion is not $version"
! reg_key_exists "$hklm" || fail "an entry in HKLM too"
# The licence's notice goes with the copy.
diff <(tr -d '\r' <"$user_folder/LICENSE.txt") "$WIN_TESTS/../../LICENSE" >/dev/null &&
  grep -qF "Vortex $version" "$user_folder/README.txt" ||
  fail "no LICENSE.txt and README.txt beside the uninstaller: $(ls "$user_folder")"
size_is "$hkcu" "$user_folder"/{vortex.scr,uninstall.exe,LICENSE.txt,README.txt}
user_scr=$(saver)
[ "$(winepath -u "$user_scr" 2>/dev/null)" -ef "$user_folder/vortex.scr" ] ||
  fail "Vortex is not the user's screen saver: $user_scr"
pass "/S /CurrentUser: vortex.scr, LICENSE.txt and README.txt in the user's programs folder, the entry in HKCU with $version and its size, Vortex selected"

SCR=$user_folder/vortex.scr
SCR_LOADER=wine
start_scr /c
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "the installed saver's dialog did not open"
focus_dialog
xdotool key Escape
wait_exit "$dialog" 10
pass "the installed saver's dialog opens"

# Run in place (_?=) so that its exit status is its own.
user_location=$(reg_value "$hkcu" InstallLocation)
installed=$(tree)
for flag in /AllUsers '/AllUsers /RemoveSettings'; do
  run_expect 2 "$user_location\\uninstall.exe" /S $flag "_?=$user_location"
done
# Not silent, it says which install it removes and the flag for it.
uninstall_title="Vortex $version Uninstall"
wine "$user_location\\uninstall.exe" /AllUsers "_?=$user_location" &
refused=$!
wait_page "$uninstall_title" "/AllUsers names another install: "
message=$(page "$uninstall_title" | grep -F '/AllUsers names another install')
[[ "$message" == *"installed just for you"*"$user_location"*"use /CurrentUser or no flag"* ]] ||
  fail "the refusal says: $message"
click "$uninstall_title" OK
wait_exit "$refused" 20
[ "$EXIT_STATUS" = 2 ] || fail "the refused uninstaller ended with $EXIT_STATUS"
[ -z "$(changes "$installed")" ] && reg_key_exists "$hkcu" ||
  fail "a refused uninstall changed: $(changes "$installed")"
pass "the just-me uninstaller refuses /AllUsers, says which install it removes with which flag, and changes nothing"

reg_set "$hkcu" DisplayVersion 99.0
run_expect 2 "$SETUP" /S /CurrentUser
[ "$(reg_value "$hkcu" DisplayVersion)" = 99.0 ] || fail "a newer version was replaced without /Downgrade"
run_expect 0 "$SETUP" /S /CurrentUser /Downgrade
[ "$(reg_value "$hkcu" DisplayVersion)" = "$version" ] || fail "/Downgrade did not install $version"
reg_set "$hkcu" DisplayVersion 2.1
run_expect 0 "$SETUP" /S /CurrentUser
[ "$(reg_value "$hkcu" DisplayVersion)" = "$version" ] || fail "the release before, 2.1, was not replaced"
[ "$(saver)" = "$user_scr" ] && [ "$(reg_value "$hkcu" PreviousScreenSaver)" = "$other_saver" ] ||
  fail "installed again, the saver to come back is $(reg_value "$hkcu" PreviousScreenSaver)"
pass "a newer version is kept unless /Downgrade, 2.1 is replaced; installed again, the saver chosen before still comes back"

# All users over just me: one install, the saver chosen before kept.
run_expect 0 "$SETUP" /S /AllUsers
[ -f "$system_scr" ] || fail "no vortex.scr in System32"
[ "$(pe_bits "$system_scr")" = "$bits" ] || fail "System32 holds a $(pe_bits "$system_scr")-bit vortex.scr"
[ "$bits" = 32 ] || [ ! -e "$DRIVE_C/windows/syswow64/vortex.scr" ] || fail "vortex.scr in SysWOW64"
[ -f "$system_uninstaller" ] || fail "no uninstaller in Program Files\\Vortex"
[ ! -e "$(dirname "$user_folder")" ] || fail "the user's programs folder is left: $(ls -A "$(dirname "$user_folder")")"
! reg_key_exists "$hkcu" || fail "the just-me entry is left"
[ "$(reg_value "$hklm" DisplayName)" = "Vortex screen saver" ] || fail "no Apps and features entry in HKLM"
[ "$(reg_value "$hklm" Publisher)" = "The Vortex developers" ] || fail "no publisher"
[ "$(reg_value "$hklm" DisplayIcon)" = 'C:\windows\system32\vortex.scr,0' ] ||
  fail "DisplayIcon: $(reg_value "$hklm" DisplayIcon)"
quiet='"C:\Program Files\Vortex\uninstall.exe" /S /AllUsers'
[ "$(reg_value "$hklm" QuietUninstallString)" = "$quiet" ] ||
  fail "QuietUninstallString: $(reg_value "$hklm" QuietUninstallString)"
size_is "$hklm" "$system_scr" "$system_uninstaller" "$(dirname "$system_uninstaller")"/{LICENSE.txt,README.txt}
[ "$(saver)" = 'C:\windows\system32\vortex.scr' ] || fail "Vortex is not the user's screen saver: $(saver)"
[ "$(reg_value "$hklm" PreviousScreenSaver)" = "$other_saver" ] ||
  fail "the saver chosen before is lost: $(reg_value "$hklm" PreviousScreenSaver)"
pass "/S /AllUsers over just me: the $bits-bit vortex.scr in System32, the just-me install gone, the saver chosen before kept"

# An upgrade keeps another saver the user chose; /SelectSaver selects Vortex again.
chosen='C:\windows\system32\chosen.scr'
reg_set "$DESKTOP_KEY" SCRNSAVE.EXE "$chosen"
run_expect 0 "$SETUP" /S /AllUsers
[ "$(saver)" = "$chosen" ] || fail "an upgrade selected $(saver) over the user's choice"
run_expect 0 "$SETUP" /S /AllUsers /SelectSaver
[ "$(saver)" = 'C:\windows\system32\vortex.scr' ] && [ "$(reg_value "$hklm" PreviousScreenSaver)" = "$chosen" ] ||
  fail "/SelectSaver: the saver is $(saver), the one to come back $(reg_value "$hklm" PreviousScreenSaver)"
# The rest expects the saver of the start to come back.
reg_set "$hklm" PreviousScreenSaver "$other_saver"
pass "an upgrade keeps the saver the user chose; /SelectSaver selects Vortex"

installed=$(tree)
run_expect 2 "$SETUP" /S /CurrentUser
[ -z "$(changes "$installed")" ] && ! reg_key_exists "$hkcu" ||
  fail "just me over all users changed: $(changes "$installed")"
pass "just me over all users is refused and changes nothing"

# Over a running saver. A byte more tells the old file from the new.
size=$(stat -c %s "$system_scr")
printf x >>"$system_scr"
start_installed_saver 'C:\windows\system32\vortex.scr'
run_expect 0 "$SETUP" /S /AllUsers
wait_exit "$SAVER_PID" 10
[ "$(stat -c %s "$system_scr")" = "$size" ] || fail "the running vortex.scr was not replaced"
[ ! -e "$system_scr.new" ] || fail "vortex.scr.new is left"
pass "installed over a running saver: the saver ended, vortex.scr replaced"

# Its dialog is not ended (its changes would be lost): vortex.scr is replaced when
# Windows restarts, and the exit status says so (3010, of which wine keeps the low byte).
printf x >>"$system_scr"
SCR='C:\windows\system32\vortex.scr'
start_scr /c
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "the installed saver's dialog did not open"
run_expect $((3010 % 256)) "$SETUP" /S /AllUsers
[ "$(stat -c %s "$system_scr")" = $((size + 1)) ] && [ -e "$system_scr.new" ] ||
  fail "vortex.scr in use was changed at once"
focus_dialog
xdotool key Escape
wait_exit "$dialog" 10
timeout 120 wineboot -r >/dev/null 2>&1 || fail "wine did not restart"
[ "$(stat -c %s "$system_scr")" = "$size" ] && [ ! -e "$system_scr.new" ] ||
  fail "vortex.scr was not replaced when wine restarted"
pass "installed over its open dialog: vortex.scr replaced at the restart, status 3010"

start_installed_saver 'C:\windows\system32\vortex.scr'
uninstall "$hklm" 'C:\Program Files\Vortex\uninstall.exe' /S
wait_exit "$SAVER_PID" 10
[ -f "$SETTINGS_FILE" ] || fail "the uninstaller removed the settings"
[ "$(saver)" = "$other_saver" ] || fail "the saver chosen before is not back: $(saver)"
left=$(changes "$before" keep)
[ -z "$left" ] || fail "the uninstaller left: $left"
pass "uninstall.exe /S over a running saver: the saver ended, the one chosen before back, the files and folders as before but the settings"

# Just me once more, removed as "Apps and features" would, with the settings.
run_expect 0 "$SETUP" /S /CurrentUser
quiet_uninstall "$hkcu" /RemoveSettings
[ "$(saver)" = "$other_saver" ] || fail "the saver chosen before is not back: $(saver)"
left=$(changes "$before")
[ -z "$left" ] || fail "the uninstaller left: $left"
pass "its QuietUninstallString with /RemoveSettings leaves the files and folders as before the first install"

# Just me with its dialog open: what is in use goes when Windows restarts, and the
# uninstaller says so. A copy of it run in place (_?=) returns its own status.
run_expect 0 "$SETUP" /S /CurrentUser
SCR=$user_folder/vortex.scr
SCR_LOADER=wine
start_scr /c
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "the installed saver's dialog did not open"
cp "$user_folder/uninstall.exe" "$DRIVE_C/windows/temp/vortex-uninstall.exe"
run_expect $((3010 % 256)) 'C:\windows\temp\vortex-uninstall.exe' /S /RemoveSettings "_?=$user_location"
[ -f "$user_folder/vortex.scr" ] || fail "vortex.scr in use was removed at once"
! reg_key_exists "$hkcu" && [ "$(saver)" = "$other_saver" ] || fail "the uninstall did not finish"
focus_dialog
xdotool key Escape
wait_exit "$dialog" 10
timeout 120 wineboot -r >/dev/null 2>&1 || fail "wine did not restart"
left=$(changes "$before")
[ -z "$left" ] || fail "after the restart, the uninstaller left: $left"
pass "uninstalled with its dialog open: status 3010, vortex.scr and its folders gone at the restart"

# Installed again while its dialog holds vortex.scr, the replacement waits for the
# restart; the dialog closed, uninstalled: the restart must not bring vortex.scr back
# from that waiting copy, with no entry and no uninstaller.
while IFS='|' read -r mode key scr_file scr; do
  run_expect 0 "$SETUP" /S "$mode"
  SCR=$scr
  SCR_LOADER=wine
  [ "$mode" = /AllUsers ] && [ "$bits" = 64 ] && SCR_LOADER=/usr/lib/wine/wine64
  start_scr /c
  dialog=$SCR_PID
  wait_for dialog_shown 60 || fail "the installed saver's dialog did not open"
  run_expect $((3010 % 256)) "$SETUP" /S "$mode"
  [ -e "$scr_file.new" ] && pending_renames | grep -qiF 'vortex.scr.new' ||
    fail "$mode over the open dialog: no replacement waiting"
  focus_dialog
  xdotool key Escape
  wait_exit "$dialog" 10
  others=$(other_renames)
  quiet_uninstall "$key"
  ! pending_renames | grep -qiF 'vortex.scr.new' || fail "$mode: the rename still waits: $(pending_renames)"
  [ -z "$(comm -23 <(echo "$others") <(other_renames))" ] || fail "$mode: other renames were dropped: $(pending_renames)"
  timeout 120 wineboot -r >/dev/null 2>&1 || fail "wine did not restart"
  [ ! -e "$scr_file" ] && [ ! -e "$scr_file.new" ] ||
    fail "$mode: after the restart, $(ls "$(dirname "$scr_file")" | grep vortex)"
  left=$(changes "$before" keep)
  [ -z "$left" ] || fail "$mode: after the restart, the uninstaller left: $left"
done <<END
/AllUsers|$hklm|$system_scr|C:\\windows\\system32\\vortex.scr
/CurrentUser|$hkcu|$user_folder/vortex.scr|$(winepath -w "$user_folder" 2>/dev/null)\\vortex.scr
END
pass "installed again over its dialog, then uninstalled: for all users and just me, the waiting rename cancelled, no vortex.scr comes back at the restart"

# The same when even the waiting copy cannot go (something holds it open): the restart
# that makes the rename then removes vortex.scr after it, and the copy with it.
HOLD="$E2E_TMP/hold_file.exe"
"$MINGW_GCC" -O2 -o "$HOLD" "$WIN_TESTS/hold_file.c" || fail "cannot build the file holder"
run_expect 0 "$SETUP" /S /AllUsers
SCR='C:\windows\system32\vortex.scr'
SCR_LOADER=wine
[ "$bits" = 64 ] && SCR_LOADER=/usr/lib/wine/wine64
start_scr /c
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "the installed saver's dialog did not open"
run_expect $((3010 % 256)) "$SETUP" /S /AllUsers
wine "$HOLD" 'C:\windows\system32\vortex.scr.new' >"$E2E_TMP/hold.out" 2>/dev/null &
holder=$!
wait_for "grep -q held '$E2E_TMP/hold.out'" 30 || fail "cannot hold vortex.scr.new"
focus_dialog
xdotool key Escape
wait_exit "$dialog" 10
quiet_uninstall "$hklm"
[ -e "$system_scr.new" ] || fail "the held vortex.scr.new is gone"
kill "$holder"
wait "$holder" 2>/dev/null || true
timeout 120 wineboot -r >/dev/null 2>&1 || fail "wine did not restart"
[ ! -e "$system_scr" ] && [ ! -e "$system_scr.new" ] ||
  fail "after the restart, $(ls "$(dirname "$system_scr")" | grep vortex)"
left=$(changes "$before" keep)
[ -z "$left" ] || fail "after the restart, the uninstaller left: $left"
pass "uninstalled while the waiting copy is held open: the restart renames it and removes vortex.scr after it"

# /D= names the program's folder, with spaces and letters beyond ASCII; for all users
# vortex.scr stays in System32, where every user's list finds it. A folder there before
# the install stays after the uninstall: an empty programs folder of the user's, the
# folder /D= names. Each: the mode, the folder given (or none), a folder made before
# (under drive C, or none).
while IFS='|' read -r mode folder made; do
  [ -z "$made" ] || mkdir -p "$DRIVE_C/$made"
  there=$(tree)
  key=$hkcu
  [ "$mode" = /AllUsers ] && key=$hklm
  if [ -n "$folder" ]; then
    # As typed: NSIS takes the rest of the line after " /D=", quotes and all.
    run_expect 0 cmd /c "$(winepath -w "$SETUP" 2>/dev/null) /S $mode /D=$folder"
    [ "$(reg_text "$key" InstallLocation)" = "$folder" ] ||
      fail "/D=$folder: installed in $(reg_text "$key" InstallLocation)"
  else
    run_expect 0 "$SETUP" /S "$mode"
  fi
  location=$(winepath -u "$(reg_text "$key" InstallLocation)" 2>/dev/null)
  for file in uninstall.exe LICENSE.txt README.txt; do
    [ -f "$location/$file" ] || fail "$mode $folder: no $file in $location"
  done
  if [ "$mode" = /AllUsers ]; then
    [ -f "$system_scr" ] && [ ! -e "$location/vortex.scr" ] || fail "/D=$folder: vortex.scr not in System32 alone"
  else
    [ "$(winepath -u "$(saver)" 2>/dev/null)" -ef "$location/vortex.scr" ] || fail "$mode $folder: the saver is $(saver)"
  fi
  quiet_uninstall "$key"
  left=$(changes "$there" keep)
  [ -z "$left" ] || fail "$mode $folder: the uninstaller left or removed: $left"
  [ -z "$made" ] || rmdir "$DRIVE_C/$made"
done <<END
/AllUsers|C:\\Program Files\\Écran Vörtex|
/CurrentUser|C:\\Écran Vörtex 東京\\Économiseur|
/CurrentUser||users/$(whoami)/AppData/Local/Programs
/CurrentUser|C:\\Outils d'écran|Outils d'écran
END
[ -z "$(changes "$before" keep)" ] || fail "left: $(changes "$before" keep)"
pass "/D= with spaces and letters beyond ASCII is the program's folder; folders there before stay"

# An upgrade into another folder moves the install: the first folder and what it made
# go, the saver follows the copy, one entry.
run_expect 0 "$SETUP" /S /CurrentUser
moved='C:\Vortex moved'
run_expect 0 cmd /c "$(winepath -w "$SETUP" 2>/dev/null) /S /CurrentUser /D=$moved"
[ ! -e "$(dirname "$user_folder")" ] || fail "the first folder is left: $(ls -A "$(dirname "$user_folder")")"
[ "$(reg_text "$hkcu" InstallLocation)" = "$moved" ] && [ "$(saver)" = "$moved\\vortex.scr" ] ||
  fail "moved: the entry names $(reg_text "$hkcu" InstallLocation), the saver is $(saver)"
[ "$(reg_value "$hkcu" PreviousScreenSaver)" = "$other_saver" ] || fail "moved, the saver chosen before is lost"
quiet_uninstall "$hkcu"
[ "$(saver)" = "$other_saver" ] || fail "the saver chosen before is not back: $(saver)"
[ -z "$(changes "$before" keep)" ] || fail "left: $(changes "$before" keep)"
pass "an upgrade into another folder moves the install, the saver with it"

# The pages, as a user goes through them: all users first with the saver unticked, then
# Back to just me, where the box must be ticked and greyed. The probe reads each page;
# the screenshots go to $INSTALLER_SHOTS when it is set.
# The tree's two boxes, the first ticked and greyed for good: whether the second one
# looks the same.
boxes_alike() {
  local x y w h
  read -r x y w h < <(page "$setup_title" | awk -F'|' '$1 == "SysTreeView32" { print $4 }')
  screenshot "$E2E_TMP/tree.png"
  convert "$E2E_TMP/tree.png" -crop "13x13+$((x + 3))+$((y + 3))" +repage "$E2E_TMP/box1.png"
  convert "$E2E_TMP/tree.png" -crop "13x13+$((x + 3))+$((y + 19))" +repage "$E2E_TMP/box2.png"
  [ "$(compare -metric AE "$E2E_TMP/box1.png" "$E2E_TMP/box2.png" null: 2>&1)" = 0 ]
}
# The size a page shows for SIZE KiB (1 to 1023 MiB), as NSIS writes it: to the
# nearest tenth.
shown_size() {
  local kib=$(($1 + 1024 / 20))
  echo "$((kib / 1024)).$((kib * 10 / 1024 % 10)) MB"
}

setup_title="Vortex $version Setup"
wine "$SETUP" &
setup=$!
wait_page "$setup_title" "I &Agree"
shot "$setup_title" 0-licence
click "$setup_title" "I &Agree"
wait_page "$setup_title" "Install just for me"
[ "$(page "$setup_title" | head -n1 | cut -d'|' -f1)" = "$setup_title" ] ||
  fail "the window is titled '$(page "$setup_title" | head -n1 | cut -d'|' -f1)'"
page "$setup_title" | grep -qx "Static|disabled|-|[0-9 ]*|Vortex $version" &&
  ! page "$setup_title" | grep -q Nullsoft || fail "the branding line: $(page "$setup_title")"
shot "$setup_title" 1-users
click "$setup_title" "&Next >"
wait_page "$setup_title" "Space required: "
space=$(page "$setup_title" | grep -o 'Space required: .*')
xdotool key Down space
sleep 0.5
! boxes_alike || fail "the saver cannot be unticked for all users"
shot "$setup_title" 2-components-anyone
click "$setup_title" "< &Back"
wait_page "$setup_title" "Install just for me"
click "$setup_title" "Install just for me"
shot "$setup_title" 3-users-just-me
click "$setup_title" "&Next >"
wait_page "$setup_title" "Space required: "
boxes_alike || fail "just for me, the saver is not ticked and greyed"
xdotool key Down space
sleep 0.5
boxes_alike || fail "just for me, the saver could be unticked"
shot "$setup_title" 4-components-just-me
click "$setup_title" "&Next >"
wait_page "$setup_title" "B&rowse..."
folder_shown=$(page "$setup_title" | awk -F'|' '$1 == "Edit" { print $5 }')
user_folder_path=$(winepath -w "$user_folder" 2>/dev/null)
[ -n "$folder_shown" ] && [ "${folder_shown,,}" = "${user_folder_path,,}" ] ||
  fail "the folder page shows '$folder_shown': $(page "$setup_title")"
shot "$setup_title" 5-folder
click "$setup_title" "&Install"
wait_page "$setup_title" "Open Screen Saver Settings"
shot "$setup_title" 6-finish
click "$setup_title" "Open Screen Saver Settings"
page "$setup_title" | grep -q "|unchecked|.*|Open Screen Saver Settings" || fail "cannot untick the settings"
click "$setup_title" "&Finish"
wait_exit "$setup" 30
files_kib=$(($(kib "$user_folder/vortex.scr") + $(kib "$user_folder/LICENSE.txt") + $(kib "$user_folder/README.txt")))
[ "$space" = "Space required: $(shown_size "$files_kib")" ] ||
  fail "'$space' for vortex.scr, LICENSE.txt and README.txt of $files_kib KiB"
[ "$(saver)" = "$user_scr" ] && [ "$(reg_value "$hkcu" PreviousScreenSaver)" = "$other_saver" ] ||
  fail "installed just for me after Back, the saver is $(saver)"
pass "the pages: back from all users without the saver to just me, the saver ticked, greyed and selected; the folder shown; the right space; no trailing space in the title, Vortex's branding"

# Again over its open dialog, as an upgrade: the user has picked another saver since,
# which stays, the box starting unticked. vortex.scr in use is replaced at the restart:
# the Finish page offers that restart with "later" chosen and says what it does.
reg_set "$DESKTOP_KEY" SCRNSAVE.EXE "$other_saver"
SCR=$user_folder/vortex.scr
SCR_LOADER=wine
start_scr /c
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "the installed saver's dialog did not open"
wine "$SETUP" &
setup=$!
wait_page "$setup_title" "I &Agree"
click "$setup_title" "I &Agree"
wait_page "$setup_title" "Install just for me"
click "$setup_title" "Install just for me"
click "$setup_title" "&Next >"
wait_page "$setup_title" "Space required: "
! boxes_alike || fail "an upgrade just for me has the saver ticked and greyed"
shot "$setup_title" 7-components-upgrade
click "$setup_title" "&Next >"
wait_page "$setup_title" "B&rowse..."
click "$setup_title" "&Install"
in_use="$(winepath -w "$user_folder" 2>/dev/null)\\vortex.scr is in use"
wait_page "$setup_title" "$in_use: it is replaced when Windows restarts."
click "$setup_title" OK
wait_page "$setup_title" "&Finish"
finish=$(page "$setup_title")
grep -q '|unchecked|[^|]*|Reboot now$' <<<"$finish" && grep -q '|checked|[^|]*|I want to manually reboot later$' <<<"$finish" ||
  fail "the Finish page's restart choice: $finish"
grep -qxF "Static|enabled|-|$(grep -F "|$in_use: " <<<"$finish" | cut -d'|' -f4)|$in_use: Windows puts this version in its place when it next restarts." <<<"$finish" ||
  fail "the Finish page does not say what the restart does: $finish"
shot "$setup_title" 8-finish-restart
click "$setup_title" "&Finish"
wait_exit "$setup" 30
[ "$EXIT_STATUS" = $((3010 % 256)) ] || fail "the upgrade over the dialog ended with $EXIT_STATUS"
[ "$(saver)" = "$other_saver" ] || fail "the upgrade selected $(saver) over the user's choice"
focus_dialog
xdotool key Escape
wait_exit "$dialog" 10
[ -e "$user_folder/vortex.scr.new" ] || fail "no replacement waiting for the restart"
timeout 120 wineboot -r >/dev/null 2>&1 || fail "wine did not restart"
[ -f "$user_folder/vortex.scr" ] && [ ! -e "$user_folder/vortex.scr.new" ] || fail "vortex.scr was not replaced at the restart"
size_is "$hkcu" "$user_folder"/{vortex.scr,uninstall.exe,LICENSE.txt,README.txt}
pass "an upgrade over the open dialog: the user's saver kept, the box unticked; the Finish page with the restart later, saying what it does; the size of one vortex.scr"

uninstall_title="Vortex $version Uninstall"
space="Space freed: $(shown_size "$(($(reg_value "$hkcu" EstimatedSize)))")"
# Started as "Apps and features" starts it.
uninstall_string=$(reg_value "$hkcu" UninstallString)
eval "set -- ${uninstall_string//\\/\\\\}"
wine "$@" &
wait_page "$uninstall_title" "Space freed: "
page "$uninstall_title" | grep -qF "|$space" || fail "the uninstaller's page shows: $(page "$uninstall_title" | grep Space)"
shot "$uninstall_title" 9-uninstall-components
click "$uninstall_title" "&Uninstall"
wait_page "$uninstall_title" "&Close"
title=$(page "$uninstall_title" | head -n1 | cut -d'|' -f1)
[[ "$title" != *" " ]] || fail "the window is titled '$title'"
shot "$uninstall_title" 10-uninstall-done
click "$uninstall_title" "&Close"
wait_for "! reg_key_exists '$hkcu'" 30 || fail "the uninstaller did not finish"
[ "$(saver)" = "$other_saver" ] || fail "the saver chosen before is not back: $(saver)"
# The settings the dialog above wrote stay.
left=$(changes "$before" keep)
[ -z "$left" ] || fail "the uninstaller left: $left"
pass "the uninstaller's pages: the space it frees, its title; the files and folders as before"
