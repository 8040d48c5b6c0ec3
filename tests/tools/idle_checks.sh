# Shared by the idle watcher's end-to-end scripts (after checks.sh): the runs a watcher
# started, and waiting for the next one.

# The runs (vortex /S) that watcher $1 started and that still go.
runs_of() { pgrep -P "$1" -x vortex || true; }
# Waits for watcher $1 to start a run other than $2 (none given: any): RUN.
wait_run() {
  wait_for "[ -n \"\$(runs_of $1)\" ] && [ \"\$(runs_of $1)\" != '${2:-}' ]" 20 ||
    fail "no run started after the idle time: $(stderr_of "$1")"
  RUN=$(runs_of "$1")
}
