# What every end-to-end script says and how it waits.

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# Waits up to $2 seconds (default 10) for a command to succeed.
wait_for() {
  local what=$1 limit=${2:-10} tenths=0
  until eval "$what"; do
    sleep 0.1
    tenths=$((tenths + 1))
    [ $tenths -ge $((limit * 10)) ] && return 1
  done
  return 0
}
