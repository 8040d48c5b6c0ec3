# A Plasma session of KDE's own services, on top of lib.sh (source that first): a
# session bus of its own (WL_SESSION_BUS), a logind stand-in with the Manager, seat0
# and session that Plasma asks for on a system bus of the test's (SYSTEM_BUS), KWin
# 5.27 on its X11-windowed backend in an Xvfb (it serves org.freedesktop.ScreenSaver
# and the lock screen) and powerdevil, all as the compositor's user.

# Powerdevil's PolicyAgent, and its inhibitions one line each ("chromium video").
policy_agent() {
  as_user gdbus call --session --dest org.kde.Solid.PowerManagement.PolicyAgent \
    --object-path /org/kde/Solid/PowerManagement/PolicyAgent \
    --method "org.kde.Solid.PowerManagement.PolicyAgent.$1"
}
inhibitions() { policy_agent ListInhibitions | { grep -o "('[^']*', '[^']*')" || true; } | tr -d "()',"; }
# KWin's org.freedesktop.ScreenSaver, as a browser reaches it.
screensaver() {
  as_user gdbus call --session --dest org.freedesktop.ScreenSaver --object-path /ScreenSaver \
    --method "org.freedesktop.ScreenSaver.$1"
}

start_plasma() {
  install -m 755 "$(dirname "${BASH_SOURCE[0]}")/plasma_logind_stand_in.py" \
    "$WL_TMP/bin/logind_stand_in.py"
  local session_bus
  session_bus=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1)
  SESSION_BUS_PID=$(sed -n 2p <<<"$session_bus")
  export WL_SESSION_BUS
  WL_SESSION_BUS=$(head -n1 <<<"$session_bus")
  start_logind_stand_in "kill $SESSION_BUS_PID 2>/dev/null; wl_cleanup"
  start_kwin "$SYSTEM_BUS"
  user_command
  "${USER_COMMAND[@]}" "$SYSTEM_BUS" QT_QPA_PLATFORM=wayland \
    /usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil >"$WL_TMP/powerdevil.log" 2>&1 &
  wait_for "policy_agent ListInhibitions >/dev/null 2>&1" 30 ||
    fail "powerdevil did not come: $(tail -5 "$WL_TMP/powerdevil.log")"
  wait_for "screensaver GetActive >/dev/null 2>&1" 20 || fail "KWin serves no org.freedesktop.ScreenSaver"
}
