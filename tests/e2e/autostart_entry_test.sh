#!/usr/bin/env bash
# The autostart entry is written, and removed, only as itself and only in the user's
# own folders: a program path with a line break, which would end the Exec line, is
# refused in one line and nothing is written; with two users sharing a group and a
# group-writable ~/.config, a link one of them planted at the other's
# ~/.config/autostart is never followed, by --on-idle-enable or --on-idle-disable,
# as the user or as root with the user's HOME, and the planter's own file stays as it
# was.
#   autostart_entry_test.sh path/to/vortex
source "$(dirname "$0")/lib.sh"

# A copy of vortex under a folder with a line break in its name: the entry would get
# a key of that name.
odd="$E2E_TMP/opt/x
Name=Other"
mkdir -p "$odd"
cp "$VORTEX" "$odd/vortex"
status=0
"$odd/vortex" --on-idle-enable 5 >"$E2E_TMP/odd.out" 2>"$E2E_TMP/odd.err" || status=$?
[ "$status" -eq 1 ] || fail "a path with a line break: status $status, $(cat "$E2E_TMP/odd.out")"
[ "$(wc -l <"$E2E_TMP/odd.err")" -eq 1 ] && grep -q 'x\\nName=Other/vortex, has a control character' "$E2E_TMP/odd.err" ||
  fail "a path with a line break: $(cat "$E2E_TMP/odd.err")"
[ ! -e "$XDG_CONFIG_HOME/autostart/vortex-on-idle.desktop" ] ||
  fail "a path with a line break: the entry was written: $(cat "$XDG_CONFIG_HOME/autostart/vortex-on-idle.desktop")"
for process in /proc/[0-9]*; do
  [ "$(readlink "$process/exe" 2>/dev/null)" != "$odd/vortex" ] ||
    fail "a path with a line break: a watcher runs (${process#/proc/})"
done
pass "a program path with a line break is refused: $(cat "$E2E_TMP/odd.err")"

[ "$(id -u)" -eq 0 ] || { echo "skipped: two users need root"; exit 0; }
# Two users of no account (so that no session of theirs runs), in the group users.
free_uid() {
  local uid=$1
  while getent passwd "$uid" >/dev/null || [ -e "/run/user/$uid" ]; do uid=$((uid - 1)); done
  echo "$uid"
}
user=$(free_uid 64990)
mate=$(free_uid $((user - 1)))
group=100
chmod 755 "$E2E_TMP"
home=$E2E_TMP/home
mkdir -p "$home/.config" "$E2E_TMP/run-user"
chown -R "$user:$group" "$home" "$E2E_TMP/run-user"
chmod 700 "$E2E_TMP/run-user"
# The watcher's lock folder, which enable asks for before it writes the entry.
mkdir -m 700 "/run/user/$user"
chown "$user:$group" "/run/user/$user"
trap 'rm -rf "/run/user/$user"; e2e_cleanup' EXIT
chmod 2775 "$home/.config"
# The group mate's own autostart folder and a world-writable file of theirs there.
theirs=$E2E_TMP/mate/autostart
mkdir -p "$theirs"
printf '[Desktop Entry]\nType=Application\nName=Theirs\nExec=true\n' >"$theirs/vortex-on-idle.desktop"
chmod 666 "$theirs/vortex-on-idle.desktop"
chown -R "$mate:$group" "$E2E_TMP/mate"
chmod 2775 "$theirs"  # shared with the group, as their ~/.config is
before=$(stat -c '%u %a %s %Y' "$theirs/vortex-on-idle.desktop")
their_file_is_as_it_was() {
  [ "$(stat -c '%u %a %s %Y' "$theirs/vortex-on-idle.desktop")" = "$before" ] &&
    grep -q '^Name=Theirs$' "$theirs/vortex-on-idle.desktop"
}

as_user() {
  setpriv --reuid "$user" --regid "$group" --clear-groups \
    env -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$E2E_TMP/run-user" "$VORTEX" "$@"
}
as_root() { env -u XDG_CONFIG_HOME HOME="$home" "$VORTEX" "$@"; }
link=$home/.config/autostart
ln -s "$theirs" "$link"
chown -h "$mate:$group" "$link"

while read -r who action expected; do
  option=--on-idle-$action
  status=0
  if [ "$action" = enable ]; then
    "as_$who" "$option" 5 >"$E2E_TMP/out" 2>"$E2E_TMP/err" </dev/null || status=$?
  else
    "as_$who" "$option" >"$E2E_TMP/out" 2>"$E2E_TMP/err" </dev/null || status=$?
  fi
  [ "$status" -eq 1 ] || fail "$who $option through the group mate's link: status $status, $(cat "$E2E_TMP/out")"
  [ "$(wc -l <"$E2E_TMP/err")" -eq 1 ] && grep -qF "$expected" "$E2E_TMP/err" ||
    fail "$who $option through the group mate's link said: $(cat "$E2E_TMP/err")"
  their_file_is_as_it_was ||
    fail "$who $option wrote through the group mate's link: $(stat -c '%U %A' "$theirs/vortex-on-idle.desktop")"
  pass "$who $option refuses the group mate's link: $(cat "$E2E_TMP/err")"
done <<LIST
user enable $link is a link of user $mate's, which is not followed
user disable $link is a link of user $mate's, which is not followed
root disable not as root
LIST

# The user's own folder: the entry goes.
rm "$link"
mkdir "$link"
cp "$theirs/vortex-on-idle.desktop" "$link/"
chown -R "$user:$group" "$link"
status=0
as_user --on-idle-disable >"$E2E_TMP/out" 2>&1 </dev/null || status=$?
[ "$status" -eq 0 ] && [ ! -e "$link/vortex-on-idle.desktop" ] ||
  fail "the user's own entry: status $status, $(cat "$E2E_TMP/out")"
their_file_is_as_it_was || fail "the group mate's file changed"
pass "the user's own entry is removed: $(cat "$E2E_TMP/out")"
