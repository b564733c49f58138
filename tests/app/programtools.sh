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
