# Shell helpers of the program tests (sourced). The caller defines fail.

# program_window: the visible window of class MopraScreen that process $pid
# made; every condition must hold, so another program's window of the class
# is never taken for it.
program_window() {
  xdotool search --all --onlyvisible --pid "$pid" --class MopraScreen 2>/dev/null | head -1
}

# open_other_window: when MOPRA_OTHER_WINDOW names the xotherwindow helper,
# another program's window of the game's class stays on the display while
# this script runs, as a developer's own game would.
open_other_window() {
  [ -n "${MOPRA_OTHER_WINDOW:-}" ] || return 0
  local out t0=$SECONDS
  out=$(mktemp)
  "$MOPRA_OTHER_WINDOW" $$ >"$out" &
  until [ -s "$out" ]; do
    if [ $((SECONDS - t0)) -ge 30 ]; then
      fail "the other window did not show"
      break
    fi
    sleep 0.1
  done
  other_window=$(head -1 "$out")
  rm -f "$out"
}

# Waits for the process $pid to end (at most finish_seconds, 30 s unless
# set), kills it when it does not, and sets status to its exit status.
finish() {
  local t0=$SECONDS
  while [ $((SECONDS - t0)) -lt "${finish_seconds:-30}" ]; do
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

# wait_for_colour X Y R G B: waits (at most 30 s) until the pixel at X Y of
# $window shows that colour (within 24 per channel), as a person waits to
# see a button before clicking it. False when it never does.
wait_for_colour() {
  /usr/bin/python3 - "$window" "$@" <<'PY'
import subprocess, sys, time
from PIL import ImageGrab
window, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
want = [int(v) for v in sys.argv[4:7]]
geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                          capture_output=True, text=True).stdout
at = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
sx, sy = int(at.get("X", 0)) + x, int(at.get("Y", 0)) + y
deadline = time.monotonic() + 30
while time.monotonic() < deadline:
    pixel = ImageGrab.grab(bbox=(sx, sy, sx + 1, sy + 1)).convert("RGB").getpixel((0, 0))
    if all(abs(a - b) <= 24 for a, b in zip(pixel, want)):
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
}
