#!/usr/bin/env bash
# Clicks a page's button as a person would: the program shows a page with a
# button named "start"; xdotool moves the pointer beside it and clicks (no
# click may reach the program), then onto it and clicks (the program prints
# "click start"), then ends the run with Escape. A click the program takes
# late, after the pointer moved on, counts where it was made.
# Usage: run_click.sh PROGRAM RESOURCES
set -u
program=$1
resources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
source "$(dirname "$0")/programtools.sh"
fail() {
  echo "FAIL: $*"
  [ -f "$work/out.txt" ] && sed 's/^/  out: /' "$work/out.txt"
  failures=$((failures + 1))
}
open_other_window

mkdir -p "$work/resources/graphics" "$work/resources/fonts"
cp "$resources/mopra.ini" "$work/resources/mopra.ini"
cp "$resources/fonts/arial.ttf" "$work/resources/fonts/" 2>/dev/null
# The button covers x 200..360 and y 150..230 of the 640 x 480 window.
cat >"$work/resources/graphics/click.html" <<'PAGE'
<html><head><style>
html { background-color: rgba(0,0,0,0); }
body { margin: 0px; }
#start { position: absolute; left: 200px; top: 150px; width: 160px; height: 80px; background-color: #00ff00; }
#start:active { background-color: #ffffff; }
</style></head><body><button id='start'>Start</button></body></html>
PAGE

(cd "$work" && exec "$program" >"$work/out.txt") &
pid=$!

window=""
for _ in $(seq 300); do
  grep -q "Start run" "$work/resources/log.log" 2>/dev/null && break
  sleep 0.1
done
for _ in $(seq 300); do
  window=$(program_window)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || fail "no window"

if [ -n "$window" ]; then
  wait_for_colour 280 190 0 255 0 || fail "the button never showed"
  click_at 100 100
  click_at 380 190
  grep -q "click" "$work/out.txt" && fail "a click beside the button reached the program"
  # A program that lags behind the pointer still sees the press where it was
  # made: stopped, it misses a click beside the button and the move onto it.
  kill -STOP "$pid"
  click_at 380 190
  xdotool mousemove --window "$window" 280 190
  kill -CONT "$pid"
  for _ in $(seq 30); do
    grep -q "click" "$work/out.txt" && break
    sleep 0.1
  done
  grep -q "click" "$work/out.txt" && fail "a late click beside the button reached the program"
  click_at 280 190
  for _ in $(seq 50); do
    grep -q "click start" "$work/out.txt" && break
    sleep 0.1
  done
  grep -q "^click start$" "$work/out.txt" || fail "the click on the button did not reach the program"
  [ "$(grep -c click "$work/out.txt")" -eq 1 ] || fail "one click, one event"
  xdotool windowfocus --sync "$window" key Escape
fi

finish
[ "$status" -eq 0 ] || fail "exit status $status"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "click test: 1 passed, 0 failed"
