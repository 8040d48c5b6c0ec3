#!/usr/bin/env bash
# vortex-<version>-setup.exe under wine, in a fresh prefix (WINEARCH=win32 for 32-bit
# Windows, else 64-bit Windows), installed and uninstalled in turn, silently:
# - just me: vortex.scr and the uninstaller in the user's programs folder, the entry
#   in HKCU, Vortex selected in place of the saver chosen before; its dialog opens; the
#   uninstaller refuses a mode flag that is not its install's; a newer version is kept
#   unless /Downgrade; the same version again over it is fine;
# - all users over it: the just-me copy, its folders and its entry go, the saver chosen
#   before is still the one to come back; just me over all users is refused;
# - all users again over a running saver: the saver is ended and vortex.scr replaced;
# - the uninstaller without a flag, over a running saver: the saver chosen before is
#   back, the files and folders are as before the first install but the settings;
# - just me once more, uninstalled by its QuietUninstallString with /RemoveSettings:
#   everything as before, the settings file too;
# - just me with its dialog open, uninstalled: what is in use goes at the restart, and
#   the exit status says so (3010).
# Then through the pages, as a user: all users with the saver unticked, Back, just me,
# where the box is ticked and greyed for good; the space each page shows, the titles,
# the branding; the uninstaller's pages; each page shot (to $INSTALLER_SHOTS if set).
# About two minutes in either prefix.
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
reg_key_exists() { wine reg query "$1" /reg:"$bits" >/dev/null 2>&1; }
reg_set() { wine reg add "$1" /v "$2" /d "$3" /f /reg:"$bits" >/dev/null 2>&1 || fail "cannot set $2"; }
saver() { reg_value "$DESKTOP_KEY" SCRNSAVE.EXE; }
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
  wait_for "[ ! -e '$(winepath -u "$1" 2>/dev/null)' ]" 20 || fail "the uninstaller is still there"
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
[ "$(reg_value "$hkcu" DisplayVersion)" = "$version" ] || fail "DisplayVersion is not $version"
! reg_key_exists "$hklm" || fail "an entry in HKLM too"
size_is "$hkcu" "$user_folder/vortex.scr" "$user_folder/uninstall.exe"
user_scr=$(saver)
[ "$(winepath -u "$user_scr" 2>/dev/null)" -ef "$user_folder/vortex.scr" ] ||
  fail "Vortex is not the user's screen saver: $user_scr"
pass "/S /CurrentUser: vortex.scr in the user's programs folder, the entry in HKCU with its size, Vortex selected"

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
[ -z "$(changes "$installed")" ] && reg_key_exists "$hkcu" ||
  fail "a refused uninstall changed: $(changes "$installed")"
pass "the just-me uninstaller refuses /AllUsers and changes nothing"

reg_set "$hkcu" DisplayVersion 99.0
run_expect 2 "$SETUP" /S /CurrentUser
[ "$(reg_value "$hkcu" DisplayVersion)" = 99.0 ] || fail "a newer version was replaced without /Downgrade"
run_expect 0 "$SETUP" /S /CurrentUser /Downgrade
[ "$(reg_value "$hkcu" DisplayVersion)" = "$version" ] || fail "/Downgrade did not install $version"
[ "$(saver)" = "$user_scr" ] && [ "$(reg_value "$hkcu" PreviousScreenSaver)" = "$other_saver" ] ||
  fail "installed again, the saver to come back is $(reg_value "$hkcu" PreviousScreenSaver)"
pass "a newer version is kept unless /Downgrade; installed again, the saver chosen before still comes back"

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
size_is "$hklm" "$system_scr" "$system_uninstaller"
[ "$(saver)" = 'C:\windows\system32\vortex.scr' ] || fail "Vortex is not the user's screen saver: $(saver)"
[ "$(reg_value "$hklm" PreviousScreenSaver)" = "$other_saver" ] ||
  fail "the saver chosen before is lost: $(reg_value "$hklm" PreviousScreenSaver)"
pass "/S /AllUsers over just me: the $bits-bit vortex.scr in System32, the just-me install gone, the saver chosen before kept"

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
quiet=$(reg_value "$hkcu" QuietUninstallString)
eval "set -- ${quiet//\\/\\\\}"
uninstall "$hkcu" "$@" /RemoveSettings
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

# The pages, as a user goes through them: all users first with the saver unticked, then
# Back to just me, where the box must be ticked and greyed. The probe reads each page;
# the screenshots go to $INSTALLER_SHOTS when it is set.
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
click "$setup_title" "&Install"
wait_page "$setup_title" "Open Screen Saver Settings"
shot "$setup_title" 5-finish
click "$setup_title" "Open Screen Saver Settings"
page "$setup_title" | grep -q "|unchecked|.*|Open Screen Saver Settings" || fail "cannot untick the settings"
click "$setup_title" "&Finish"
wait_exit "$setup" 30
[ "$space" = "Space required: $(shown_size "$(kib "$user_folder/vortex.scr")")" ] ||
  fail "'$space' for a vortex.scr of $(kib "$user_folder/vortex.scr") KiB"
[ "$(saver)" = "$user_scr" ] && [ "$(reg_value "$hkcu" PreviousScreenSaver)" = "$other_saver" ] ||
  fail "installed just for me after Back, the saver is $(saver)"
pass "the pages: back from all users without the saver to just me, the saver ticked, greyed and selected; the right space; no trailing space in the title, Vortex's branding"

uninstall_title="Vortex $version Uninstall"
space="Space required: $(shown_size "$(($(reg_value "$hkcu" EstimatedSize)))")"
# Started as "Apps and features" starts it.
uninstall_string=$(reg_value "$hkcu" UninstallString)
eval "set -- ${uninstall_string//\\/\\\\}"
wine "$@" &
wait_page "$uninstall_title" "Space required: "
page "$uninstall_title" | grep -qF "|$space" || fail "the uninstaller's page shows: $(page "$uninstall_title" | grep Space)"
shot "$uninstall_title" 6-uninstall-components
click "$uninstall_title" "&Uninstall"
wait_page "$uninstall_title" "&Close"
title=$(page "$uninstall_title" | head -n1 | cut -d'|' -f1)
[[ "$title" != *" " ]] || fail "the window is titled '$title'"
shot "$uninstall_title" 7-uninstall-done
click "$uninstall_title" "&Close"
wait_for "! reg_key_exists '$hkcu'" 30 || fail "the uninstaller did not finish"
[ "$(saver)" = "$other_saver" ] || fail "the saver chosen before is not back: $(saver)"
left=$(changes "$before")
[ -z "$left" ] || fail "the uninstaller left: $left"
pass "the uninstaller's pages: its size, its title; the files and folders as before"
