# Shell helpers of the program tests (sourced). The caller defines fail.

# Waits for the process $pid to end (at most 30 s), kills it when it does
# not, and sets status to its exit status.
finish() {
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    fail "the program did not end"
  fi
  wait "$pid"
  status=$?
}

# click_at X Y: a left click at that place of $window, as a hand makes it.
click_at() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}
