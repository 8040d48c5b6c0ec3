# Shared by the hosted-mode scripts, on top of the end-to-end helpers (a private Xvfb,
# cleanup, screenshots): the unprivileged user the daemons run as, and checks of the
# rain in a window. Source it with the path of the vortex executable first.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# xscreensaver refuses to run display programs as root.
HOST_USER=vortex-host

# Creates the user once (as root), and a home of its own for this run.
make_host_home() {
  if ! id "$HOST_USER" >/dev/null 2>&1; then
    [ "$(id -u)" -eq 0 ] || fail "user $HOST_USER is missing and only root can add it"
    useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "$HOST_USER" ||
      id "$HOST_USER" >/dev/null 2>&1 || fail "cannot add user $HOST_USER"
  fi
  HOST_HOME=$(mktemp -d)
  chown "$HOST_USER:" "$HOST_HOME"
  chmod 755 "$HOST_HOME"
  HOSTED_CLEANUP+=("$HOST_HOME")
}

# Runs a command as the host user, in its home, on this display.
as_host_user() {
  setpriv --reuid "$HOST_USER" --regid "$HOST_USER" --init-groups \
    env -i HOME="$HOST_HOME" DISPLAY="$DISPLAY" PATH=/usr/local/bin:/usr/bin:/bin "$@"
}

# The same with $HOST_HOME/bin first in PATH: a copy of vortex there (the host user may
# not reach a build tree under a private home), or stand-ins for display programs.
as_user() {
  setpriv --reuid "$HOST_USER" --regid "$HOST_USER" --init-groups \
    env -i HOME="$HOST_HOME" DISPLAY="$DISPLAY" PATH="$HOST_HOME/bin:/usr/local/bin:/usr/bin:/bin" \
    "$@"
}

HOSTED_CLEANUP=()
hosted_cleanup() {
  e2e_cleanup
  [ ${#HOSTED_CLEANUP[@]} -eq 0 ] || rm -rf "${HOSTED_CLEANUP[@]}"
}
trap hosted_cleanup EXIT

# Copies of vortex drawing on this display (other tests may run their own).
hosted_copies() {
  local pid
  for pid in $(pgrep -x vortex || true); do
    # xscreensaver names the screen too: ":1.0".
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxE "DISPLAY=$DISPLAY(\.0)?" &&
      echo "$pid"
  done
  return 0
}
count_copies() { hosted_copies | wc -l; }

# The value of one environment variable of a process.
environment_of() {
  tr '\0' '\n' <"/proc/$1/environ" | sed -n "s/^$2=//p"
}

# Pixels of the rain's greens (trails and faders: strong green, little red) in a
# region of a screenshot:  green_pixels file x y width height
green_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx '(g > 0.39 && r < 0.24) ? 1 : 0' \
    -format '%[fx:int(mean * w * h + 0.5)]' info:
}

# Pixels that differ between two screenshots in a region:  changed_pixels a b x y w h
changed_pixels() {
  convert "$1" -crop "$5x$6+$3+$4" +repage "$E2E_TMP/crop-a.png"
  convert "$2" -crop "$5x$6+$3+$4" +repage "$E2E_TMP/crop-b.png"
  compare -metric AE "$E2E_TMP/crop-a.png" "$E2E_TMP/crop-b.png" null: 2>&1 || true
}

# Fails unless the region of two screenshots a second apart shows green rain that moved.
#   expect_rain what before after x y width height
expect_rain() {
  local what=$1 green changed
  green=$(green_pixels "$3" "$4" "$5" "$6" "$7")
  changed=$(changed_pixels "$2" "$3" "$4" "$5" "$6" "$7")
  [ "$green" -gt 500 ] || fail "$what: no green rain ($green green pixels)"
  [ "${changed%%.*}" -gt 100 ] || fail "$what: the rain did not change ($changed pixels)"
  pass "$what: green rain ($green green pixels) that changes ($changed pixels)"
}

# Fails unless window $2 shows green rain that moves within a second in the region
# x y width height; the later picture stays in $E2E_TMP/b.png.
#   expect_window_rain what window x y width height
expect_window_rain() {
  import -window "$2" "$E2E_TMP/a.png"
  sleep 1
  import -window "$2" "$E2E_TMP/b.png"
  expect_rain "$1" "$E2E_TMP/a.png" "$E2E_TMP/b.png" "${@:3}"
}

# Whether window $1 (of $2 x $3 pixels) shows any of the rain's greens now.
window_shows_green() {
  import -window "$1" "$E2E_TMP/window-now.png" 2>/dev/null &&
    [ "$(green_pixels "$E2E_TMP/window-now.png" 0 0 "$2" "$3")" -gt 0 ]
}

# Starts a plain window standing in for the host's (tests/hosted/host_window.c):
#   start_host_window width height [inputonly|directcolor]
# Its id, in decimal, in HOST_WINDOW; its process in HOST_PID.
start_host_window() {
  [ -x "$E2E_TMP/host_window" ] ||
    cc -o "$E2E_TMP/host_window" "$(dirname "${BASH_SOURCE[0]}")/host_window.c" -lX11
  rm -f "$E2E_TMP/window"
  "$E2E_TMP/host_window" "$@" >"$E2E_TMP/window" &
  HOST_PID=$!
  wait_for "grep -q . '$E2E_TMP/window'" 10 || fail "the host window did not appear"
  HOST_WINDOW=$(head -n1 "$E2E_TMP/window")
}
