#!/usr/bin/env bash
# The pointer rule across outputs as sway lays them out: a first output with one
# output to its right (scale 2), left (1.5), below (1.25) and above (1). From the
# middle of the first, the pointer walks to each edge in steps of 2 pixels, crosses it
# and comes back twice in steps of one logical pixel, moving inside the other output
# too, and walks back: none of that ends the run. A move of 3 pixels then does.
#   usage: layout_test.sh path/to/vortex path/to/virtual_pointer
source "$(dirname "$0")/lib.sh"

start_sway 400x300@1+400+300 800x600@2+800+300 600x450@1.5+0+300 500x375@1.25+400+600 \
  400x300@1+400+0

# One sway command of $3 cursor moves of ($1, $2) logical pixels, each a motion of its own.
moves() {
  local i commands=""
  for ((i = 0; i < $3; i++)); do commands+="seat - cursor move $1 $2;"; done
  as_user swaymsg "$commands" >/dev/null
}

as_user swaymsg seat - cursor set 600 450 >/dev/null
start_vortex /S
run=$VORTEX_PID
wait_for "rain_moves_on 1" 20 || fail "no moving rain on the first output"
sleep 1

# direction | unit step | steps of 2 to the edge, and the last odd one
while IFS='|' read -r direction dx dy twos ones; do
  moves $((2 * dx)) $((2 * dy)) "$twos"
  [ "$ones" -eq 0 ] || moves "$dx" "$dy" "$ones"
  for _ in 1 2; do
    moves "$dx" "$dy" 2              # across the edge, and one further in
    moves $((-dx)) $((-dy)) 2        # and back
  done
  moves $((-2 * dx)) $((-2 * dy)) "$twos"
  [ "$ones" -eq 0 ] || moves $((-dx)) $((-dy)) "$ones"
  sleep 0.3
  running "$run" || fail "moves of a pixel across the edge to the output $direction ended the run"
  pass "the pointer across the edge to the output $direction, and back, leaves the run going"
done <<'CASES'
right (scale 2)|1|0|99|1
left (scale 1.5)|-1|0|100|0
below (scale 1.25)|0|1|74|1
above (scale 1)|0|-1|75|0
CASES

moves 3 0 1
wait_exit "$run" 3
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS"
[ -z "$(stderr_of "$run")" ] || fail "the run wrote: $(stderr_of "$run")"
pass "a move of 3 pixels ends the run with status 0"
